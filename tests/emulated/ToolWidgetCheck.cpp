// The board maker's widgets on the real firmware: skinned buttons with a label tag, a drop-down list and a reorderable
// item list on the setup screen's background, then the update dialog, a tool window and the file dialog, which saves
// a profile on the USB stick of the machine. Each step says on the debug console what it shows and what the keys
// did; test_tool_widgets.py reads that, presses the keys, takes the screenshots and reads the stick with mtools.
#include <algorithm>
#include <string>

#include "board/services/KeyCodeInput.h"
#include "board/services/MousePointer.h"
#include "core/support/HiiStrings.h"
#include "core/support/Languages.h"
#include "core/support/Nvram.h"
#include "render/GraphicsScreen.h"
#include "render/Layer.h"
#include "render/Pointer.h"
#include "render/layout/LayoutTable.h"
#include "strings/Dialogs.h"
#include "strings/Widgets.h"
#include "tests/emulated/CheckSupport.h"
#include "ui/ActionObject.h"
#include "ui/dialogs/FileBrowser.h"
#include "ui/dialogs/ModalLoop.h"
#include "ui/dialogs/ToolWindow.h"
#include "ui/dialogs/UpdateDialog.h"
#include "ui/widgets/DropDownList.h"
#include "ui/widgets/ItemList.h"
#include "ui/widgets/SkinnedButton.h"

namespace {

using check::AddThemeVolume;
using check::Say;

// The language that a test asks the check to speak, as ASCII.
constexpr NvVariable CheckLanguage{u"TorvexCheckLanguage", "3F6C2A1D-8E47-4B95-A0D2-5C7E91B4F806"_guid};

// Shared by the three buttons and the closed face of the drop-down list; the rows of the list get
// their own colours through SetListColors.
constexpr SkinColourSet PanelColours = {{
    {.outline = 0x1897A3, .innerOutline = 0x0C4652, .fill = 0x0B3139, .gradientMiddle = 0x061418, .text = 0xC8C8C8},
    {.outline = 0x00FCFF, .innerOutline = 0x14778A, .fill = 0x14778A, .gradientMiddle = 0x0C4652, .text = 0xFFFFFF},
    {.outline = 0x00FCFF, .innerOutline = 0x1897A3, .fill = 0x0C4652, .gradientMiddle = 0x14778A, .text = 0xE6F1F4},
}};

// The first screen: what easy mode and the tools build their pages from.
struct Panels : ObjectBase {
    std::array<std::unique_ptr<SkinnedButton>, 3> buttons;
    std::unique_ptr<DropDownList> list;
    std::unique_ptr<ItemList> items;
    // The orders last written to the console. A pointer action is reported only when it leaves
    // other orders than these, so a drag that changes nothing adds no line.
    std::array<u16, 4> saidOrders{1, 2, 3, 4};
    // Members, not locals of Make, because the item style is handed views of these pixels and a
    // view does not keep them alive.
    PixelImage itemNormal;
    PixelImage itemFocused;
    // Set by Enter in HandleAction and polled by the modal loop in the entry point, which then
    // leaves this screen.
    bool done = false;

    // Needs the graphics screen open and the package of strings registered. The first step that
    // fails returns its status and leaves later widgets null; Draw and HandleAction dereference
    // them unchecked, so the loop may run only after a success.
    EFI_STATUS Make()
    {
        const GraphicsContext& context = *Graphics();
        // Two sets of sizes: one for a width of exactly 1920, the other for every other width.
        const bool wide = context.width == 1920;
        const u16 font = wide ? 24 : 16;
        const u16 w = wide ? 300 : 170;
        const u16 h = wide ? 60 : 40;
        static constexpr std::array<const char16_t*, 3> Texts = {u"Gradient", u"Two bands", u"Translucent"};
        for (usize k = 0; k < buttons.size(); ++k) {
            auto button = TRY(SkinnedButton::Create());
            TRY(button->Initialize(nullptr));
            // The first two buttons get the gradient, the third flat, translucent boxes, so that
            // one screenshot holds both kinds of fill.
            button->style = SkinStyle::Text | SkinStyle::TextShadow | SkinStyle::Outlined |
                            (k == 2 ? SkinStyle::FlatBoxes | SkinStyle::Translucent : SkinStyle::VerticalGradient);
            if (k == 0)
                button->style = button->style | SkinStyle::LabelTag;
            button->textAlign = SkinTextAlign::CentreX | SkinTextAlign::CentreY;
            button->SetDimensions(w, h);
            // The step is the button width plus a gap of 20: at 1920 the buttons start at x 40,
            // 360 and 680, otherwise at 40, 230 and 420.
            button->SetPosition(static_cast<u16>(40 + k * (w + 20)), static_cast<u16>(wide ? 160 : 110));
            button->SetColors(PanelColours);
            button->alpha = 150;
            button->SetText(Texts[k]);
            button->SetFontSize(font, font);
            TRY(button->SetImageMode(2, k == 1 ? SkinGradient::TwoBand : SkinGradient::Box));
            buttons[k] = std::move(button);
        }
        // Focus is set for the look alone: HandleAction passes nothing to the buttons, so keys and
        // pointer do not move it.
        buttons[1]->focus = true;

        // Nine entries for a list that shows five rows, so that Down has to scroll to reach the
        // last four. The item count in the config is taken from this array, so an entry can be
        // added here alone.
        const std::array<StringId, 9> ids = {Str::Ok,
                                             Str::Cancel,
                                             Str::Yes,
                                             Str::No,
                                             Str::UpdateButton,
                                             Str::FileDialogSave,
                                             Str::FileDialogLoad,
                                             Str::FileDialogExit,
                                             Str::FileDialogFiles};
        const DropDownConfig config{.rowWidth = static_cast<u16>(wide ? 260 : 160),
                                    .rowHeight = static_cast<u16>(wide ? 40 : 28),
                                    .listOffsetX = 10,
                                    .listOffsetY = static_cast<u16>(wide ? 50 : 36),
                                    .textX = 8,
                                    .textY = static_cast<u16>(wide ? 6 : 4),
                                    .visibleRows = 5,
                                    .itemCount = static_cast<u16>(ids.size()),
                                    .highlightTransparency = 20,
                                    .highlightBlend = 1,
                                    .rowSpacing = 2};
        list = TRY(DropDownList::Create());
        TRY(list->Initialize(config));
        list->style = SkinStyle::Text | SkinStyle::FlatBoxes | SkinStyle::Outlined | SkinStyle::Translucent;
        list->textAlign = SkinTextAlign::AtTextX | SkinTextAlign::AtTextY;
        list->alpha = 210;
        list->SetPosition(40, static_cast<u16>(wide ? 300 : 200));
        list->SetListFonts(font, font, font, font);
        TRY(list->SetItems(OwnStrings(), ids));
        // The height is the offset of the list, five rows with their spacing of 2, and a margin of
        // 10: 50 + 5 * 42 + 10 = 270 at 1920, 36 + 5 * 30 + 10 = 196 otherwise. The 5 and the 2
        // repeat visibleRows and rowSpacing of the config and must change with them.
        list->SetDimensions(static_cast<u16>(list->rowWidth + 20 + 40),
                            static_cast<u16>(config.listOffsetY + 5 * (config.rowHeight + 2) + 10));
        list->SetColors(PanelColours);
        list->SetText(u"Drop-down list");
        list->SetFontSize(font, font);
        list->SetTextPosition(10, 8);
        list->SetImageMode(1, SkinGradient::None);
        list->SetListColors(0xC8C8C8, 0xFFFFFF, 0x14778A);
        // Captures nothing, so it holds no reference to this struct and can be kept by the list
        // for as long as it likes.
        list->SetChoiceCallback([](DropDownList&, u16 selected) { Say("tools: chosen %d", selected); });

        const u16 itemWidth = static_cast<u16>(wide ? 420 : 260);
        // Two lines of the label fit: a longer label, in other languages, wraps once.
        const u16 itemHeight = static_cast<u16>(wide ? 68 : 48);
        itemNormal = TRY(PixelImage::Allocate(itemWidth, itemHeight, 0x0B3139));
        itemFocused = TRY(PixelImage::Allocate(itemWidth, itemHeight, 0x14778A));
        items = TRY(ItemList::Create());
        // As many visible rows as items, so nothing scrolls and a changed order shows at once. The
        // four labels, the four orders that HandleAction reads and the height set below all rely
        // on this count.
        TRY(items->SetConfig({.itemCount = 4,
                              .visibleRows = 4,
                              .orderCount = 4,
                              .overlapDivisor = 2,
                              .rowSpacing = 6,
                              .maxLines = 2,
                              .textX = 12,
                              .textY = 2,
                              .fullLineSpacing = 2,
                              .normalFontWidth = font,
                              .normalFontHeight = font,
                              .selectedFontWidth = font,
                              .selectedFontHeight = font}));
        const ItemImageSpec spec{.width = itemWidth,
                                 .height = itemHeight,
                                 .normalPixels = itemNormal.View(),
                                 .focusedPixels = itemFocused.View()};
        TRY(items->SetItemStyle(ItemList::OwnImages, &spec, nullptr));
        // Starts 40 right of the middle, x 1000 at 1920, level with the drop-down list in the left
        // half.
        items->SetPosition(static_cast<u16>(context.width / 2 + 40), static_cast<u16>(wide ? 300 : 200));
        // Four items and the three gaps of 6 between them: 4 * 68 + 18 = 290 at 1920, 4 * 48 + 18
        // = 210 otherwise.
        items->SetDimensions(itemWidth, static_cast<u16>(4 * itemHeight + 3 * 6));
        items->SetLabels({Str::FileDialogSave, Str::FileDialogLoad, Str::FileDialogExit, Str::FileDialogOverwrite});
        items->SetItemColors(0xA9A9A9, 0xFAFAFA, 0xFAFAFA);
        items->SetFocus(true);
        return EFI_SUCCESS;
    }

    EFI_STATUS Draw() override
    {
        // The background comes first, since the translucent widgets let it show through. A failure
        // here or in the buttons and the list is dropped, so that the rest still draws; only the
        // status of the items reaches the loop.
        static_cast<void>(ShowBackgroundLayer());
        for (auto& button : buttons)
            static_cast<void>(button->Draw());
        static_cast<void>(list->Draw());
        return items->Draw();
    }

    EFI_STATUS HandleAction(ActionObject& action) override
    {
        // Tested before anything else, so Enter always ends this screen and is never passed to a
        // widget.
        if (action.IsKey() && action.key.character == u'\r') {
            done = true;
            return EFI_SUCCESS;
        }
        // The pointer drags the items; each new order is said once.
        if (action.IsPointer()) {
            // Pointer actions go to the items alone; the buttons and the drop-down list do not
            // react to the pointer here.
            const EFI_STATUS status = items->HandleAction(action);
            const std::array orders = {items->items[0].order, items->items[1].order, items->items[2].order,
                                       items->items[3].order};
            if (orders != saidOrders) {
                saidOrders = orders;
                Say("tools: list %d orders %d %d %d %d", list->selected, orders[0], orders[1], orders[2], orders[3]);
            }
            return status;
        }
        if (action.IsKey() && (action.key.character == u'+' || action.key.character == u'-' ||
                               action.key.scanCode == ScanCode::Up || action.key.scanCode == ScanCode::Down)) {
            // The keys are split between two widgets: Up and Down move the choice in the drop-down
            // list, plus and minus go to the items, whatever has the focus.
            const bool forList = action.key.scanCode == ScanCode::Up || action.key.scanCode == ScanCode::Down;
            const EFI_STATUS status = forList ? list->HandleAction(action) : items->HandleAction(action);
            // Remembered here too, or the next pointer action would repeat an order that a key had
            // already made. Unlike the pointer, a key is reported even when it changed nothing, so
            // each press gives the test one line to wait for.
            saidOrders = {items->items[0].order, items->items[1].order, items->items[2].order, items->items[3].order};
            Say("tools: list %d orders %d %d %d %d", list->selected, items->items[0].order, items->items[1].order,
                items->items[2].order, items->items[3].order);
            return status;
        }
        return EFI_UNSUPPORTED;
    }
};

// A window that cannot be made is skipped without a word; the line "tools: tool window" is then
// missing on the console, and the check goes on with the file dialog.
void ShowToolWindow()
{
    auto window = PopupWindow::Create();
    if (!window || Failed((*window)->Initialize(nullptr)))
        return;
    PopupWindow& page = **window;
    page.style = page.style | PopupWindowStyle::TitleLine;
    page.SetTitle(u"FAN-Vorda Tuning");
    // Wraps the window to give the modal loop an end: drawing and actions are passed on, and only
    // Enter is watched. It holds a reference, so the window has to outlive it, which the order of
    // the locals ensures.
    struct UntilEnter : ObjectBase {
        PopupWindow& page;
        bool done = false;
        explicit UntilEnter(PopupWindow& shown) : page(shown) {}
        EFI_STATUS Draw() override { return page.Draw(); }
        EFI_STATUS HandleAction(ActionObject& action) override
        {
            // Enter is noted and still reaches the window, whereas Panels keeps it to itself.
            if (action.IsKey() && action.key.character == u'\r')
                done = true;
            return page.HandleAction(action);
        }
    } loop(page);
    Say("tools: tool window");
    RunModalLoop({.window = loop, .done = [&] { return loop.done; }});
}

// Called twice with different contents, so that the file on the stick tells which of the two calls
// wrote it.
void ShowFileDialog(const char* contents)
{
    auto made = FileBrowserDialog::Create();
    if (!made)
        return;
    FileBrowserDialog& dialog = **made;
    dialog.isSave = true;
    dialog.filter = u"*.BIN";
    if (Failed(dialog.Initialize(nullptr)))
        return;
    // The view leaves out the terminating zero: "first profile" is written as 13 bytes. The save
    // callback captures it by reference, which holds because the dialog runs within this function.
    const std::string_view bytes(contents);
    dialog.onSave = [&](FileBrowserDialog&, const File& file) {
        return file.Write({reinterpret_cast<const u8*>(bytes.data()), bytes.size()});
    };
    dialog.onFileSelected = [](FileBrowserDialog&, const File&, const DirectoryEntry& entry,
                               std::vector<String>& lines) {
        lines.push_back(FormatString(u"Size: %d bytes", entry.size));
        lines.push_back(u"A profile of the board's settings.");
        return EFI_SUCCESS;
    };
    // Only for the console: the volumes are named so that a test can see whether the stick was
    // found. If they cannot be listed, the dialog still opens.
    if (auto volumes = EnumerateVolumes(true)) {
        for (usize k = 0; k < volumes->size(); ++k)
            Say("tools: volume %d %s usb %d", k, (*volumes)[k].name, (*volumes)[k].isUsb ? 1 : 0);
    }
    Say("tools: file dialog");
    const EFI_STATUS status = dialog.Run();
    Say("tools: file dialog %r saved %d", status, dialog.done ? 1 : 0);
}

}  // namespace

// The order of the steps matters: the volume before the screen that takes its images from it, the
// strings before the language list and the widgets, the key input before the first modal loop. A
// failure in one of these is said and ends the check with its status.
extern "C" EFI_STATUS EFIAPI ToolWidgetCheckEntry(EfiHandle image, EfiSystemTable* systemTable)
{
    AttachToFirmware(image, systemTable);
    // A timeout of zero turns the watchdog off. It would otherwise reset the machine while the
    // check waits for keys.
    BootServices().SetWatchdogTimer(0, 0, 0, nullptr);
    if (const EFI_STATUS added = AddThemeVolume(); Failed(added)) {
        Say("tools: no volume: %r", added);
        return added;
    }
    if (const EFI_STATUS strings = RegisterOwnStrings(); Failed(strings)) {
        Say("tools: no strings: %r", strings);
        return strings;
    }
    // The stock firmware keeps no "PlatformLang" of ours across a boot: a test names the language to speak here.
    if (const auto stored = ReadVariableAlloc(CheckLanguage)) {
        const Bytes bytes = stored->AsBytes();
        // Cut at the first zero byte, or taken whole if there is none, so a test may store the
        // code with or without a terminator.
        const std::string language(bytes.begin(), std::find(bytes.begin(), bytes.end(), u8{0}));
        SetCurrentLanguage(language);
        // The board names every language of our package in "PlatformLangCodes"; the stock firmware names its own.
        // Strings that the dialogs add are stored in each language of the list, the asked one among them.
        LanguageList().clear();
        // If the package's languages cannot be read, the list holds just the language asked for.
        // Each entry below gets a string of its own, as this one ends with the block.
        const std::string codes = GetSupportedLanguages(OwnStrings()).value_or(std::string(language));
        for (const std::string_view code : SplitLanguageCodes(codes))
            LanguageList().push_back({std::string(code), {}, NoString});
        Say("tools: language %a", language.c_str());
    }
    if (const EFI_STATUS keys = InstallKeyCodeInput(); Failed(keys)) {
        Say("tools: no key input: %r", keys);
        return keys;
    }
    if (const EFI_STATUS opened = OpenGraphicsScreen(); Failed(opened)) {
        Say("tools: not opened: %r", opened);
        return opened;
    }
    // Devices without a driver bound to them offer no protocols, so this precedes the search for a
    // pointer and, later, for the volume of the stick.
    check::ConnectAllControllers();
    // A missing pointer is only reported, not fatal: the panels can also be worked with keys.
    Say("tools: pointer %r", InstallMousePointer());
    StartPointer();
    LinkMousePosition(Graphics()->pointerLink);
    const GraphicsContext& context = *Graphics();
    Say("tools: screen %dx%d", context.width, context.height);
    {
        // In a scope of its own, so that the widgets are destroyed before the dialogs open.
        Panels panels;
        if (const EFI_STATUS made = panels.Make(); Failed(made)) {
            Say("tools: panels not made: %r", made);
            return made;
        }
        Say("tools: panels");
        RunModalLoop({.window = panels, .done = [&] { return panels.done; }});
    }
    static_cast<void>(ShowBackgroundLayer());
    FlushLayers();

    String text;
    for (int k = 1; k <= 24; ++k)
        text += FormatString(u"Region %d: BIOS block %d of the image, which is written to the flash part now\n", k, k);
    // A start value that shows up on the console if the dialog returns without writing an answer.
    u16 answer = 7;
    Say("tools: update dialog");
    const EFI_STATUS asked = RunUpdateDialog(u"Dovra Flash", text.c_str(), u"Torvex X870 Vorda  version 2.10", answer,
                                             4, UpdateButtonSet::UpdateCancel);
    Say("tools: update dialog %r %d", asked, answer);

    ShowToolWindow();
    static_cast<void>(ShowBackgroundLayer());
    FlushLayers();
    ShowFileDialog("first profile");
    ShowFileDialog("second profile");
    Say("tools: done");
    // Never returns to the firmware, so the last screen stays up for the test. Each turn waits a
    // tenth of a second, as Stall counts in microseconds.
    for (;;)
        BootServices().Stall(100000);
}
