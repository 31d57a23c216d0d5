#include "core/variables/Saving.h"

#include "core/support/Hooks.h"
#include "core/support/Languages.h"
#include "core/support/Protocols.h"
#include "core/variables/Defaults.h"
#include "core/variables/OrderQuestions.h"
#include "core/variables/UserDefaults.h"
#include "strings/Saving.h"

namespace {

constinit SetupExitState exitState;

constexpr MessageBoxTemplate Box(StringId title, StringId message)
{
    return {title, nullptr, message};
}

bool Confirm(const MessageBoxTemplate* box)
{
    if (!box)
        return true;
    // Without a screen there is nobody to say Yes.
    SetupScreen* screen = CurrentSetupScreen();
    MessageBoxTemplate own = *box;
    if (!own.package)
        own.package = OwnPackage();
    return screen && screen->Confirm(own);
}

bool Confirm(const MessageBoxTemplate& box)
{
    return Confirm(&box);
}

void Report(StringId message)
{
    if (SetupScreen* screen = CurrentSetupScreen())
        screen->Report(message);
}

void RefreshScreen()
{
    if (SetupScreen* screen = CurrentSetupScreen())
        screen->RefreshAll();
}

void Quit()
{
    if (SetupScreen* screen = CurrentSetupScreen())
        screen->Quit();
}

// The legacy group that its page shows is found again by number once the values have been read anew, and the page
// learns its size.
std::optional<u16> NoteLegacyGroup()
{
    const LoadOptionRecord* option = SelectedLegacyOption();
    return option ? std::optional(option->number) : std::nullopt;
}

void ReselectLegacyGroup(std::optional<u16> number)
{
    const LoadOptionRecord* option = number ? BootOptionList().Find(*number) : nullptr;
    SelectLegacyOption(option);
    if (!option)
        return;
    const u16 count = static_cast<u16>(option->devices.size());
    VariableCache().WriteValue(Variable::LegacyGroupCount, 0, BytesOf(count));
}

void RestoreLanguage()
{
    const Buffer& language = LanguageToRestore();
    if (language.empty() || Failed(WriteSetupVariable(Variable::Language, language.AsBytes())))
        return;
    SetCurrentLanguage(AsciiFromBytes(language.AsBytes()));
}

bool InOrderList(u32 index)
{
    return index == Variable::BootOrder || index == Variable::DriverOrder || index == Variable::LegacyDevOrder;
}

// Loads one question's default from the copy into the current value.
void LoadControlDefault(const SetupControlRecord& control, const VariableCopy& defaults)
{
    SetupVariableCache& cache = VariableCache();
    VariableCopy& current = cache.Current();
    const u32 index = control.variableIndex;
    const bool callsDriver = Has(control.flags, ControlFlags::CallsDriver);
    const bool fromExpression = Has(control.flags, ControlFlags::DefaultFromExpression);
    const u16 offset = Questions().VarOffset(control);

    // Only a driver that answers with success has supplied the default itself.
    const bool supplied = callsDriver && Succeeded(Questions().CallDriver(control, BrowserAction::DefaultStandard));
    if (!supplied && !fromExpression && index < defaults.size() && index < current.size() && !defaults[index].empty()) {
        const Bytes source = defaults[index].AsBytes();
        const u16 width = Questions().StorageWidth(control);
        if (width == 0 || offset == NoQuestionOffset || usize{offset} + width > source.size())
            return;
        if (index == Variable::Passwords) {
            if (source.size() >= PasswordRecordSize)
                current.Write(index, EncodedPasswordsSize, source.subspan(EncodedPasswordsSize, 1));
            return;
        }
        constexpr u32 kept[] = {1, 3, 6, 9, 10, 13, 15, 18, 24, 25};
        if (std::ranges::find(kept, index) != std::end(kept))
            return;
        if (index == Variable::BootOrder || index == Variable::DriverOrder) {
            // A default order written for other options must not be stored as it is.
            auto fitted = FitOrder(source, index == Variable::BootOrder ? BootOptionList() : DriverOptionList());
            if (!fitted || fitted->empty())
                return;
            current[index] = *std::move(fitted);
        } else if (index == Variable::LegacyDevOrder) {
            RebuildCachedLegacyOrder(current[index], source);
        } else if (Failed(current.Write(index, offset, source.subspan(offset, width)))) {
            return;
        }
        cache.MarkEdited(index);
        if (callsDriver)
            Questions().CallDriver(control, BrowserAction::Changed);
    }
    if (fromExpression && offset != NoQuestionOffset) {
        if (const auto value = Questions().EvaluateDefault(control)) {
            cache.WriteValue(index, offset, value->AsBytes());
            cache.StandardDefaults().Write(index, offset, value->AsBytes());
        }
    }
}

}  // namespace

SetupExitState& SetupExit()
{
    return exitState;
}

void DiscardChanges(bool confirm)
{
    if (confirm && !Confirm(Box(Str::DiscardChangesTitle, Str::DiscardChangesQuestion)))
        return;
    const auto legacy = NoteLegacyGroup();
    SetupVariableCache& cache = VariableCache();
    cache.FreeSnapshot();
    cache.Build();
    RestoreLanguage();
    CallHook(HookAfterDiscardChanges);
    ReselectLegacyGroup(legacy);
    if (!exitState.somethingSaved)
        exitState.resetRequired = false;
    Questions().RetrieveAll();
    RefreshScreen();
    cache.changesPending = false;
}

bool LoadDefaults(const VariableCopy& defaults, const MessageBoxTemplate* confirm)
{
    exitState.defaultsLoaded = false;
    if (!Confirm(confirm))
        return false;
    SetupVariableCache& cache = VariableCache();
    if (!cache.Built())
        return false;
    exitState.bulkUpdate = true;
    const auto legacy = NoteLegacyGroup();
    const SetupLists& lists = OwnSetupData().Current();
    for (u32 page = 0; page < lists.pages.size(); ++page) {
        const SetupPage records = lists.Page(page);
        if (!records.Record().package)
            continue;
        for (u32 at = 0; at < records.ControlCount(); ++at)
            if (records.Control(at).question != 0)
                LoadControlDefault(records.Control(at), defaults);
    }
    exitState.bulkUpdate = false;
    ReselectLegacyGroup(legacy);
    exitState.resetRequired = true;
    exitState.defaultsLoaded = true;
    cache.changesPending = true;
    cache.valuesChanged = true;
    CallHook(HookAfterLoadDefaults);
    RefreshScreen();
    return true;
}

void DefaultLoadDefaults(const VariableCopy& defaults, const MessageBoxTemplate& confirm)
{
    LoadDefaults(defaults, &confirm);
}

bool SaveAllChanges(const MessageBoxTemplate* confirm)
{
    if (!Confirm(confirm) || Questions().RefusesSubmit())
        return false;
    SetupVariableCache& cache = VariableCache();
    if (!cache.Built())
        return false;
    VariableCopy& current = cache.Current();
    if (exitState.resetRequired) {
        for (u32 index = 0; index < current.size(); ++index) {
            if (VariableRecord(index).varstoreId == ResetFlagVarstoreId) {
                constexpr u16 savedWhileResetRequired = 1;
                cache.WriteValue(index, 0, BytesOf(savedWhileResetRequired));
                break;
            }
        }
    }

    // A variable that could not be written counts only when it was changed, so that one locked variable or one
    // refusing driver cannot block saving for good.
    bool failed = false;
    for (u32 index = 0; index < current.size(); ++index) {
        EFI_STATUS status = EFI_SUCCESS;
        if (index == Variable::BootOrder) {
            if (!BootOptionList().empty())
                status = SaveBootOrder(current[index].AsBytes());
        } else if (index == Variable::DriverOrder) {
            if (!DriverOptionList().empty())
                status = SaveDriverOrder(current[index].AsBytes());
        } else if (index == Variable::LegacyDevOrder) {
            status = SaveLegacyDevOrder(current[index]);
        } else if (!current[index].empty()) {
            status = WriteSetupVariable(index, current[index].AsBytes());
            if (Failed(status) && !cache.Edited(index))
                status = EFI_SUCCESS;
        }
        if (Failed(status))
            failed = true;
        else if (InOrderList(index))
            cache.ClearEdited(index);
    }
    // The language now stored is the one that a later discard keeps.
    RememberLanguage(ReadSetupVariable(Variable::Language).value_or(Buffer()));
    CallHook(HookAfterSaveChanges);
    SignalProtocolEvent(SetupSavedEvent);
    if (failed) {
        // What was written stays written, so a discard now must still reset.
        exitState.somethingSaved = true;
        Report(Str::SomeSettingsNotSaved);
        return false;
    }
    cache.changesPending = false;
    return true;
}

bool SaveChangesAndExit()
{
    const auto box = Box(Str::SaveChangesAndExitTitle, Str::SaveChangesAndExitQuestion);
    if (!SaveAllChanges(&box))
        return false;
    exitState.somethingSaved = true;
    exitState.resetRequired = true;
    return true;
}

bool DiscardChangesAndExit()
{
    if (!Confirm(Box(Str::DiscardAndExitTitle, Str::DiscardAndExitQuestion)))
        return false;
    exitState.resetRequired = exitState.somethingSaved;
    DiscardChanges(false);
    exitState.somethingSaved = false;
    exitState.resetRequired = true;
    return true;
}

void RunExitAction(u64 key)
{
    switch (static_cast<ExitAction>(key)) {
    case ExitAction::SaveAndExit: {
        const auto box = Box(Str::SaveAndExitTitle, Str::SaveAndExitQuestion);
        if (SaveAllChanges(&box)) {
            exitState.somethingSaved = true;
            Quit();
        }
        break;
    }
    case ExitAction::DiscardAndExit:
        if (DiscardChangesAndExit())
            Quit();
        break;
    case ExitAction::SaveChangesAndExit:
        if (SaveChangesAndExit())
            Quit();
        break;
    case ExitAction::QuitWithoutRereading:
        if (Confirm(Box(Str::QuitWithoutRereadingTitle, Str::QuitWithoutRereadingQuestion))) {
            exitState.somethingSaved = false;
            exitState.resetRequired = true;
            Quit();
        }
        break;
    case ExitAction::SaveValues: {
        const auto box = Box(Str::SaveValuesTitle, Str::SaveValuesQuestion);
        if (SaveAllChanges(&box))
            exitState.somethingSaved = true;
        break;
    }
    case ExitAction::DiscardChanges:
        DiscardChanges(true);
        break;
    case ExitAction::LoadDefaults:
        CallHook(HookLoadDefaults, DefaultLoadDefaults, VariableCache().StandardDefaults(),
                 Box(Str::LoadDefaultsTitle, Str::LoadDefaultsQuestion));
        break;
    case ExitAction::SaveUserDefaults:
        if (Confirm(Box(Str::SaveUserDefaultsTitle, Str::SaveValuesQuestion)) && Failed(SaveUserDefaults()))
            Report(Str::UserDefaultsNotSaved);
        break;
    case ExitAction::RestoreUserDefaults:
        if (Confirm(Box(Str::RestoreUserDefaultsTitle, Str::RestoreUserDefaultsQuestion)))
            RestoreUserDefaults();
        break;
    }
}
