#include "ui/ApplicationObject.h"

#include "core/support/EarlierLoad.h"
#include "core/support/Firmware.h"
#include "platform/KeyCodeInput.h"
#include "uefi/SimpleTextOut.h"

namespace {

ApplicationObject* current = nullptr;

// The one click area of the setup screen, which covers nothing.
constexpr ClickAreaRecord SetupClickAreas[] = {{}};

// The text screen's size, by which the click areas are chosen.
struct TextScreenSize {
    usize rows = 0;
    usize columns = 0;
};

TextScreenSize CurrentTextScreen()
{
    EfiSimpleTextOutputProtocol* out = SystemTable().conOut;
    TextScreenSize size;
    if (!out || !out->mode || Failed(out->QueryMode(out, usize(out->mode->mode), &size.columns, &size.rows)))
        return {};
    return size;
}

bool IsLockKey(const KeyData& key)
{
    return key.position == KeyPosition::CapsLock || key.position == KeyPosition::NumLock ||
           key.position == KeyPosition::ScrollLock;
}

}  // namespace

ApplicationObject* Application()
{
    return current;
}

void ForgetApplication()
{
    ForgetLeftByEarlierLoad(current);
}

ActionObject* CurrentActionObject()
{
    return current ? current->action.get() : nullptr;
}

ApplicationObject::ApplicationObject() : outer_(current)
{
    current = this;
}

ApplicationObject::~ApplicationObject()
{
    action.reset();
    pages.clear();
    hotkeys.clear();
    clickAreas.clear();
    current = outer_;
    // Only the outermost screen is sure that no control of its pages is on the stack.
    if (!outer_)
        ReleaseRetiredControls();
}

EFI_STATUS ApplicationObject::Initialize(const SetupLists& lists, std::span<const HotkeyRow> functionKeys)
{
    return Initialize(lists, functionKeys, SetupClickAreas);
}

EFI_STATUS ApplicationObject::Initialize(const SetupLists& lists, std::span<const HotkeyRow> functionKeys,
                                         std::span<const ClickAreaRecord> clickAreaRecords)
{
    action = TRY(ActionObject::Create());
    if (lists.pages.empty())
        return EFI_OUT_OF_RESOURCES;
    pages.reserve(lists.pages.size());
    for (u32 index = 0; index < lists.pages.size(); ++index) {
        // Code that runs while the page is built sees it as the current one.
        currentPage = index;
        AddPage(lists.Page(index));
    }

    functionKeys_ = functionKeys;
    for (const HotkeyRow& row : functionKeys) {
        auto hotkey = TryMake<HotkeyObject>();
        if (!hotkey) {
            // Setup runs without its function keys then.
            hotkeys.clear();
            break;
        }
        (*hotkey)->Initialize(row);
        (*hotkey)->SetCallback([this, handler = row.handler](HotkeyObject& key) {
            if (handler)
                handler(*this, key);
        });
        hotkeys.push_back(*std::move(hotkey));
    }
    for (const ClickAreaRecord& record : clickAreaRecords) {
        auto area = TryMake<ClickAreaObject>();
        if (!area) {
            clickAreas.clear();
            break;
        }
        (*area)->Initialize(record);
        (*area)->SetCallback([handler = record.handler](ClickAreaObject& clicked) {
            if (handler)
                handler(clicked);
        });
        clickAreas.push_back(*std::move(area));
    }
    return EFI_SUCCESS;
}

EFI_STATUS ApplicationObject::AddPage(const SetupPage& page)
{
    std::unique_ptr<PageObject> object;
    if (page.Record().package) {
        if (auto made = TryMake<PageObject>(); made && Succeeded((*made)->Initialize(page)))
            object = *std::move(made);
    }
    // A page that could not be built keeps its slot, empty, so that every later page keeps its index.
    pages.push_back(std::move(object));
    return pages.back() || !page.Record().package ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

void ApplicationObject::RetirePage(u32 index)
{
    if (index < pages.size() && pages[index])
        retiredPages_.push_back(std::move(pages[index]));
}

void ApplicationObject::ReleaseRetiredPages()
{
    retiredPages_.clear();
}

EFI_STATUS ApplicationObject::HandleAction(ActionObject& input)
{
    EFI_STATUS status = EFI_UNSUPPORTED;
    for (const auto& hotkey : hotkeys) {
        status = hotkey->HandleAction(input);
        if (!Failed(status))
            return status;
    }

    const TextScreenSize screen = CurrentTextScreen();
    std::span<const std::unique_ptr<ClickAreaObject>> areas;
    if (screen.rows == 31 && screen.columns == 100)
        areas = std::span(clickAreas).first(clickAreas.size() / 2);
    else if (screen.rows == 24 && screen.columns == 80 && clickAreas.size() / 2 < clickAreas.size() - 1)
        areas = std::span(clickAreas).subspan(clickAreas.size() / 2, clickAreas.size() - 1 - clickAreas.size() / 2);
    for (const auto& area : areas) {
        status = area->HandleAction(input);
        if (status == EFI_SUCCESS)
            return status;
    }

    if (!input.IsKey())
        return status;
    if (IsLockKey(input.key) || (input.key.scanCode == ScanCode::Null && input.key.character == 0))
        return EFI_SUCCESS;
    return EFI_UNSUPPORTED;
}
