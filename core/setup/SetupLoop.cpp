#include "core/setup/SetupLoop.h"

#include <memory>

#include "SetupForms.h"
#include "SetupVariable.h"
#include "core/forms/Callback.h"
#include "core/forms/ConditionChecks.h"
#include "core/forms/IfrParser.h"
#include "core/forms/Loading.h"
#include "core/setup/DefaultHooks.h"
#include "core/setup/FunctionKeys.h"
#include "core/setup/PageControls.h"
#include "core/setup/SetupScreenLink.h"
#include "core/support/Firmware.h"
#include "core/support/Hooks.h"
#include "core/support/Nvram.h"
#include "core/support/PostState.h"
#include "core/support/Protocols.h"
#include "core/support/StatusCodes.h"
#include "core/support/TextColumns.h"
#include "core/variables/Defaults.h"
#include "core/variables/Saving.h"
#include "core/variables/SetupData.h"
#include "core/variables/VariableCache.h"
#include "platform/ConsoleScreenMode.h"
#include "post/BgrtTable.h"
#include "post/TextShadowScreen.h"
#include "render/EasyModeLink.h"
#include "render/GraphicsScreen.h"
#include "render/Layer.h"
#include "render/Pointer.h"
#include "uefi/SimpleTextOut.h"
#include "ui/ApplicationObject.h"
#include "ui/controls/Submenu.h"

namespace {

constexpr NvVariable SetupSettings{u"Setup", SetupVariableGuid};

// The pages that the "Setup" setting can open on, by its value; the forms of the board's own form set.
constexpr std::array<u16, 9> StartPageForms{SetupForm::Main,     SetupForm::Tuning,  SetupForm::Advanced,
                                            SetupForm::Tools,    SetupForm::Monitor, SetupForm::Boot,
                                            SetupForm::Security, SetupForm::Exit,    SetupForm::Favourites};

constexpr u8 RepaintAttribute = static_cast<u8>(TextAttribute(TextColor::White, TextColor::Blue));

struct SetupSession {
    u32 depth = 0;  // Runs of the loop that have not returned: more than one when setup was entered from inside it.
    const SendFormRequest* sendForm = nullptr;
    bool userInterfaceEntered = false;
};

constinit SetupSession session;

void RequestStartPage()
{
    const Result<std::unique_ptr<SetupVariable>> settings = ReadVariableRecord<SetupVariable>(SetupSettings);
    if (!settings || (*settings)->startPage >= StartPageForms.size())
        return;
    JumpToPage(SetupFormSetClass, SetupFormSetSubclass, StartPageForms[(*settings)->startPage]);
    // Setup is running already: the jump's request for it would only bring setup back after it ends.
    Post().setupRequested = false;
}

void SwitchConsoleToText()
{
    ConsoleScreenModeProtocol* service = FindProtocol<ConsoleScreenModeProtocol>();
    ScreenMode mode = ScreenMode::Text;
    if (service && Succeeded(service->GetMode(service, &mode, nullptr, nullptr)) && mode == ScreenMode::Graphics)
        service->SetMode(service, ScreenMode::Text);
}

// Another driver's form set counts a setup entry in the first u16 of this variable.
void ClearResetFlagVariable()
{
    for (u32 index = 0; index < VariableCount(); ++index) {
        if (VariableRecord(index).varstoreId == ResetFlagVarstoreId) {
            constexpr u16 cleared = 0;
            VariableCache().WriteValue(index, 0, BytesOf(cleared));
            return;
        }
    }
}

// The page to open on: the one asked for, or the first visible top-level page when that one is hidden, or the first
// page that has an object.
u32 ChooseStartPage(const ApplicationObject& application)
{
    u32 page = Post().startPageIndex != 0 ? Post().startPageIndex : 1;
    const SetupLists& lists = OwnSetupData().Current();
    const auto hidden = [&](u32 index) {
        return index < lists.pages.size() && Has(lists.pages[index].flags, PageFlags::Hidden);
    };
    if (hidden(page)) {
        for (u32 index = 0; index < application.PageCount(); ++index) {
            const SetupPageRecord& record = lists.pages[index];
            if (application.Page(index) && record.pageId != 0 && record.parentPageId == 0 && !hidden(index)) {
                page = index;
                break;
            }
        }
    }
    if (!application.Page(page)) {
        for (u32 index = 0; index < application.PageCount(); ++index) {
            if (application.Page(index)) {
                page = index;
                break;
            }
        }
    }
    return page;
}

// Leaves the setup screen and frees what one entry built. A run nested inside another leaves the forms, the cache and
// the screen to the outer run, which still shows them.
EFI_STATUS LeaveSetup(EFI_STATUS status, std::unique_ptr<ApplicationObject> application)
{
    const bool nested = session.depth > 1;
    application.reset();
    // The questions and boxes go to the screen that shows again, if there is one.
    SetSetupScreenApplication(Application());
    if (nested)
        return status;
    StopPointer();
    FreeExpandedCopies();
    QuestionRefreshEvents().Clear();
    RunAllQuestionCallbacks(QuestionCallback::FormClose);
    VariableCache().Free();
    ResetFormData();
    FreeGlyphWidths();
    CloseGraphicsScreen();
    if (EfiSimpleTextOutputProtocol* console = SystemTable().conOut) {
        console->Reset(console, false);
        console->ClearScreen(console);
        console->EnableCursor(console, true);
    }
    return status;
}

// A password record shorter than its fixed size is stored again at that size, so that both passwords have their
// place; the default copies then take it as stored.
void RepairPasswordRecord()
{
    SetupVariableCache& cache = VariableCache();
    if (VariableCount() <= Variable::Passwords || cache.Current().size() <= Variable::Passwords)
        return;
    if (const Result<Buffer> stored = ReadSetupVariable(Variable::Passwords);
        stored && stored->size() >= PasswordRecordSize)
        return;
    auto record = Buffer::Allocate(PasswordRecordSize);
    if (!record)
        return;
    const Bytes cached = cache.Current()[Variable::Passwords].AsBytes();
    CopyBytes(record->AsBytes().first(std::min(cached.size(), PasswordRecordSize)),
              cached.first(std::min(cached.size(), PasswordRecordSize)));
    if (Failed(WriteSetupVariable(Variable::Passwords, record->AsBytes())))
        return;
    for (VariableCopy* copy : {&cache.StandardDefaults(), &cache.ManufacturingDefaults()})
        if (copy->size() > Variable::Passwords)
            if (Result<Buffer> reread = ReadSetupVariable(Variable::Passwords))
                (*copy)[Variable::Passwords] = *std::move(reread);
}

// What the loop makes of one action: the page first, then the function keys.
bool OfferAction(ApplicationObject& application, PageObject& page)
{
    ActionObject& action = *application.action;
    if (page.HandleAction(action) == EFI_SUCCESS)
        return true;
    if (action.IsKey() && Has(page.pageData.flags, PageFlags::EscapeOnly) && action.Code() != ActionCode::Escape) {
        action.ClearAction();
        return false;
    }
    if (application.HandleAction(action) == EFI_SUCCESS)
        return true;
    if (action.IsKey())
        CallHook(HookUnhandledKey);
    return false;
}

EFI_STATUS RunLoop(ApplicationObject& application)
{
    u32 shown = ChooseStartPage(application);
    application.currentPage = shown;
    SendStatusCode(StatusCodeKind::Progress, StatusCode::InputWait);
    Post().state = PostState::InSetup;
    bool redraw = true;
    while (!application.quit) {
        // Pages and controls that a driver's callback retired are freed here, where none of them can be on the stack.
        application.ReleaseRetiredPages();
        ReleaseRetiredControls();
        ReleaseExpandedCopies();
        // Easy mode takes the screen while it is on; the advanced page is drawn anew when it gives it back. A driver's
        // SendForm shows the forms that it sent.
        if (IsEasyModeActive() && !InSendForm()) {
            RunEasyModePage(application);
            redraw = true;
            continue;
        }
        if (application.currentPage != shown) {
            const u32 wanted = application.currentPage;
            const SetupPageRecord& record = OwnSetupData().Current().pages[shown];
            if (!application.Page(wanted) || (record.package && CheckInconsistentIf(shown)))
                application.currentPage = shown;
            else
                shown = wanted;
            redraw = true;
        }
        PageObject* page = application.Page(shown);
        if (!page) {
            application.quit = true;
            break;
        }
        application.action->ClearAction();
        if (redraw || application.rebuildPage) {
            if (application.repaintScreen) {
                ClearTextScreen(RepaintAttribute);
                ShowBackgroundLayer();
                application.repaintScreen = false;
            }
            if (application.rebuildPage) {
                application.rebuildPage = false;
                BuildPageControls(shown);
            }
            page->Draw();
            FlushLayers();
            redraw = false;
        }
        if (Failed(application.action->GetAction()))
            continue;
        redraw = OfferAction(application, *page);
        // The forms that a driver sent lead somewhere that is not among them: its call ends, outside one nothing.
        if (application.pageMissing && InSendForm())
            application.quit = true;
        else
            application.pageMissing = false;
    }
    return EFI_SUCCESS;
}

EFI_STATUS RunSetup()
{
    Post().state = PostState::EnteringSetup;
    Post().setupRequested = false;
    EnterUserInterfaceOnce();
    RequestStartPage();
    SetTextSize(SetupTextSize.rows, SetupTextSize.columns);
    const bool nested = session.depth > 1;
    if (!nested) {
        if (const EFI_STATUS status = LoadSetupState(); Failed(status))
            return LeaveSetup(status, nullptr);
    }
    SwitchConsoleToText();
    CallHook(HookEnterSetup, DefaultEnterSetup);
    OpenGraphicsScreen();
    StartPointer();
    if (GraphicsContext* graphics = Graphics())
        LinkMousePosition(graphics->pointerLink);

    auto made = TryMake<ApplicationObject>();
    if (!made)
        return LeaveSetup(made.error(), nullptr);
    std::unique_ptr<ApplicationObject> application = *std::move(made);
    const EFI_STATUS initialized = application->Initialize(OwnSetupData().Current(), FunctionKeyTable());
    // Setup data without pages leaves the loop at once; anything else that failed ends setup here.
    const bool withoutPages = application->action && application->PageCount() == 0;
    if (Failed(initialized) && !withoutPages)
        return LeaveSetup(initialized, std::move(application));
    SetSetupScreenApplication(application.get());
    SetSpecialRowAction(HandleSpecialControlAction);
    ClearResetFlagVariable();
    // What the drivers answered while their forms were loaded, and the count cleared above, are none of the user's
    // changes: a driver's forms shown through SendForm end with Esc at once when the user changed nothing.
    if (!nested)
        VariableCache().changesPending = false;
    if (application->PageCount() == 0)
        application->quit = true;
    RunLoop(*application);
    StopPointer();

    // A reset ends every run of setup at once, the outer ones too.
    if (SetupExit().resetRequired) {
        const EFI_STATUS left = LeaveSetup(initialized, std::move(application));
        CallHook(HookBeforeSetupReset);
        RuntimeServices().ResetSystem(ResetType::Cold, EFI_SUCCESS, 0, nullptr);
        return left;  // The application is gone: nothing of it may be read after a reset that returned.
    }
    const EFI_STATUS status = application->pageMissing ? EFI_NOT_FOUND : EFI_SUCCESS;
    return LeaveSetup(status, std::move(application));
}

}  // namespace

void EnterUserInterfaceOnce()
{
    if (!session.userInterfaceEntered) {
        session.userInterfaceEntered = true;
        InvalidateBgrt();
        CallHook(HookBeforeUserInterface, DefaultBeforeUserInterface);
        SignalProtocolEvent(SetupEntryEvent);
        SendStatusCode(StatusCodeKind::Progress, StatusCode::UserSetup);
        return;
    }
    SignalProtocolEvent(SetupEntryEvent);
}

EFI_STATUS LoadSetupState()
{
    SetupVariableCache& cache = VariableCache();
    const EFI_STATUS status = [&]() -> EFI_STATUS {
        TRY(LoadAllForms(session.sendForm));
        RunAllQuestionCallbacks(QuestionCallback::FormOpen);
        TRY(LoadDefaultCopies());
        TRY(cache.Build(&cache.StandardDefaults()));
        RunAllQuestionCallbacks(QuestionCallback::Retrieve);
        RepairPasswordRecord();
        return EFI_SUCCESS;
    }();
    cache.FreeSnapshot();
    return status;
}

EFI_STATUS RunSetupLoop()
{
    ++session.depth;
    const EFI_STATUS status = RunSetup();
    --session.depth;
    if (ApplicationObject* outer = Application()) {
        // The run inside may have changed any value and drawn over the whole screen.
        outer->rebuildPage = true;
        outer->repaintScreen = true;
    }
    return status;
}

EFI_STATUS RunSetupLoopForSendForm(const SendFormRequest& request)
{
    session.sendForm = &request;
    const EFI_STATUS status = RunSetupLoop();
    session.sendForm = nullptr;
    return status;
}

void ForgetSetupSession()
{
    std::construct_at(&session);
}

bool SetupLoopRunning()
{
    return session.depth > 0;
}

bool InSendForm()
{
    return session.sendForm != nullptr;
}
