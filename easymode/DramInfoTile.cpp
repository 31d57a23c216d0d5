// The DRAM information tile: the board's memory slots and, when the modules offer XMP profiles, the profile switch
// with a line describing each profile. A populated slot opens the DRAM tweaker for it; the switch cycles Auto,
// Profile 1 and (when there is one) Profile 2 in the browser's copy of "Setup", and the memory frequency follows the
// speed map. The arrows move the selection among the populated slots and the switch.
#include <optional>

#include "core/support/HiiStrings.h"
#include "easymode/BoardSettings.h"
#include "easymode/EasyTiles.h"
#include "easymode/TileDrawing.h"
#include "render/Layer.h"
#include "render/Shapes.h"
#include "render/layout/ThemeImages.h"
#include "render/text/TextMeasure.h"
#include "strings/Controls.h"
#include "strings/EasyMode.h"
#include "tools/dram/DramTweaker.h"
#include "ui/ActionObject.h"

namespace {

struct DramMetrics {
    Guid icon;
    ScreenPoint iconPosition;
    ScreenPoint title;
    FontSize titleFont;
    FontSize switchSize;
    u16 switchBottomMargin;
    u16 slotMargin;
    u16 slotBoxTransparency;  // Percent.
    u16 lineTransparency;
    FontSize slotLabelFont;  // Its height and SlotBoxPadding are a slot box's.
    FontSize buttonFont;
    FontSize xmpLabelFont;
    FontSize descriptionFont;
    u16 descriptionHeight;
    u16 descriptionGap;
    u16 slotAreaHeight;  // With the XMP switch shown.
};
constexpr std::array<DramMetrics, 2> Metrics{{
    {.icon = Theme1024::EasyMemoryIcon,
     .iconPosition = {2, 2},
     .title = {32, 9},
     .titleFont = {16, 16},
     .switchSize = {300, 32},
     .switchBottomMargin = 3,
     .slotMargin = 6,
     .slotBoxTransparency = 70,
     .lineTransparency = 65,
     .slotLabelFont = {15, 15},
     .buttonFont = {16, 16},
     .xmpLabelFont = {16, 16},
     .descriptionFont = {12, 12},
     .descriptionHeight = 25,
     .descriptionGap = 1,
     .slotAreaHeight = 180},
    {.icon = Theme1920::EasyMemoryIcon,
     .iconPosition = {4, 4},
     .title = {48, 11},
     .titleFont = {28, 28},
     .switchSize = {460, 50},
     .switchBottomMargin = 10,
     .slotMargin = 23,
     .slotBoxTransparency = 80,
     .lineTransparency = 65,
     .slotLabelFont = {24, 24},
     .buttonFont = {24, 24},
     .xmpLabelFont = {24, 24},
     .descriptionFont = {20, 20},
     .descriptionHeight = 35,
     .descriptionGap = 3,
     .slotAreaHeight = 240},
}};
// A slot box is this much taller than its label's font, and the slots start this far below the title's font.
constexpr i32 SlotBoxPadding = 6;
constexpr i32 BelowTitle = 6;
// An XMP profile's description is cut to this many characters.
constexpr usize DescriptionLimit = 47;
// The transparencies are in percent.
constexpr u32 WholePercent = 100;

// The slots that the board has: the label's string and the slot's index in the dynamic strings' values, which is
// also the DRAM tweaker's page for it.
struct DramSlot {
    StringId label;
    u8 index;
};
constexpr std::array<DramSlot, 2> DramSlotTable{{{Str::SlotLabel1, 0}, {Str::SlotLabel3, 2}}};

// How the slots stand: one column of up to four, or two columns of four.
struct DramSlotGrid {
    u16 slots;
    u16 columns;
    u16 rows;
};
constexpr std::array<DramSlotGrid, 4> DramSlotGridTable{{{2, 1, 2}, {4, 1, 4}, {6, 2, 4}, {8, 2, 4}}};

// The switch's three looks: its text, and the right half's gradient normal and focused.
struct SwitchLook {
    StringId text;
    std::array<u32, 2> normal;
    std::array<u32, 2> focused;
};
constexpr std::array<SwitchLook, 3> SwitchLooks{{
    {Str::Auto, {0x726358, 0x453C35}, {0xB59D8D, 0x453C35}},
    {Str::XmpProfile1, {0x629DC4, 0x3F647F}, {0x69A7D3, 0x3F647F}},
    {Str::XmpProfile2, {0x56ADAD, 0x3F7F7F}, {0x6CD8D8, 0x3F7F7F}},
}};
constexpr std::array<u32, 2> DescriptionFills{0x3F647F, 0x3F7F7F};

constexpr u32 LabelColour = CopperText;
constexpr u32 EmptySlotText = 0x787878;
constexpr u32 SlotText = 0xE1E1E1;
constexpr u32 SelectedSlotText = 0xFAFAFA;
constexpr u32 SlotBoxOdd = 0x4C413A;
constexpr u32 SlotBoxEven = 0x000000;
constexpr u32 SolidLine = 0x282623;
constexpr u32 DashedLine = 0x1E1E1E;
constexpr u32 SlotButtonOpacity = 102;
constexpr u16 NoSelection = 0xFFFF;

u32 Opacity(u16 transparency)
{
    return transparency >= WholePercent ? 0 : (WholePercent - transparency) * 255 / WholePercent;
}

class EasyDramInfoTile : public EasyPanelTile {
public:
    EFI_STATUS Initialize(const SetupControlRecord* record) override
    {
        TRY(EasyTile::Initialize(record));
        const DramMetrics& metrics = layout->Pick(Metrics);
        TRY(SetupTilePanel(panel, Rectangle(),
                           {.style = SkinStyle::Text,
                            .alignment = SkinTextAlign::AtTextX | SkinTextAlign::AtTextY,
                            .title = Str::DramInformation,
                            .titlePosition = metrics.title,
                            .titleFont = metrics.titleFont}));
        LoadPanelIcon(metrics.icon);
        // A click on the panel itself does nothing; the slots and the switch answer.
        panel->SetCallback(nullptr);
        panel->paintOver = [this](Surface pixels) { Paint(pixels); };

        xmpAvailable_ = IsXmpAvailable();
        if (xmpAvailable_) {
            setting_ = GetXmpProfileSetting();
            profileCount_ = GetXmpProfileCount();
            for (usize profile = 0; profile < descriptions_.size() && profile < profileCount_; ++profile)
                descriptions_[profile] =
                    LoadHiiString(profile == 0 ? Str::XmpProfile1Description : Str::XmpProfile2Description)
                        .substr(0, DescriptionLimit);
            TRY(CreateSwitchButtons());
        }

        const DramSlotGrid* grid = nullptr;
        for (const DramSlotGrid& row : DramSlotGridTable)
            if (row.slots == DramSlotTable.size())
                grid = &row;
        columns_ = grid ? grid->columns : 1;
        rows_ = grid ? grid->rows : u16(DramSlotTable.size());
        boxHeight_ = static_cast<u16>(metrics.slotLabelFont.height + SlotBoxPadding);
        const i32 area = xmpAvailable_ ? metrics.slotAreaHeight : height;
        pitch_ = (area - boxHeight_ * rows_ - metrics.title.y - metrics.titleFont.height - BelowTitle) / (rows_ + 1);
        if (xmpAvailable_)
            xmpOffset_ = (height - metrics.slotAreaHeight - metrics.descriptionHeight - metrics.switchSize.height) / 3;
        for (usize slot = 0; slot < DramSlotTable.size(); ++slot)
            populated_[slot] = DynamicSlotValue(DramSlotTable[slot].index) != 0;
        LayoutSlots();
        for (usize slot = 0; slot < DramSlotTable.size(); ++slot) {
            if (populated_[slot]) {
                selected_ = static_cast<u16>(slot);
                break;
            }
        }
        refreshHook = [this] { RefreshTexts(); };
        return EFI_SUCCESS;
    }

    EFI_STATUS Draw() override
    {
        // Defaults or a discard may have changed the profile since the last draw.
        if (xmpAvailable_) {
            const u8 setting = GetXmpProfileSetting();
            if (setting != setting_) {
                setting_ = setting;
                static_cast<void>(InvalidateTilePanel());
            }
        }
        if (panel) {
            const bool repaint = !panel->drawn;
            static_cast<void>(panel->Draw());
            if (repaint)
                for (const auto& button : slotButtons_)
                    if (button)
                        button->drawn = false;
            DrawSlotButtons();
        }
        if (ButtonControl* shown = ShownSwitch())
            static_cast<void>(shown->Draw());
        return EFI_SUCCESS;
    }

    EFI_STATUS HandleAction(ActionObject& action) override
    {
        const EFI_STATUS panelStatus = EasyPanelTile::HandleAction(action);
        if (action.IsPointer()) {
            for (usize slot = 0; slot < slotButtons_.size(); ++slot) {
                ButtonControl* button = slotButtons_[slot].get();
                if (!button || button->HandleAction(action) != EFI_SUCCESS)
                    continue;
                Select(static_cast<u16>(slot));
                if (button->pressedMark)
                    OpenTweaker(slot);
                return EFI_SUCCESS;
            }
            if (ButtonControl* shown = ShownSwitch(); shown && shown->HandleAction(action) == EFI_SUCCESS) {
                Select(static_cast<u16>(DramSlotTable.size()));
                if (shown->pressedMark)
                    return CycleXmpProfile();
                return EFI_SUCCESS;
            }
            return panelStatus;
        }
        if (focus && action.IsKey()) {
            if (HandleKey(action) == EFI_SUCCESS)
                return EFI_SUCCESS;
        }
        return panelStatus;
    }

    EFI_STATUS SetFocus(bool on) override
    {
        const bool had = panel && panel->focus;
        static_cast<void>(EasyPanelTile::SetFocus(on));
        if (on != had)
            static_cast<void>(InvalidateTilePanel());
        MarkSelection();
        return EFI_SUCCESS;
    }

    // Auto, Profile 1, Profile 2 (with two profiles), then Auto again, in the browser's copy of "Setup"; the memory
    // frequency follows.
    EFI_STATUS CycleXmpProfile()
    {
        const u8 next = setting_ < profileCount_ ? static_cast<u8>(setting_ + 1) : 0;
        const EFI_STATUS written = WriteSetupByte(offsetof(SetupVariable, xmpProfile), next);
        if (Failed(written))
            return written;
        setting_ = next;
        ApplyXmpSpeedMap();
        static_cast<void>(InvalidateTilePanel());
        MarkSelection();
        return EFI_SUCCESS;
    }

private:
    EFI_STATUS CreateSwitchButtons()
    {
        const DramMetrics& metrics = layout->Pick(Metrics);
        const u16 w = metrics.switchSize.width;
        const u16 h = metrics.switchSize.height;
        for (usize look = 0; look < SwitchLooks.size(); ++look) {
            if (look == 2 && profileCount_ < 2)
                break;
            auto button = TRY(TryMake<ButtonControl>());
            TRY(button->Initialize(nullptr));
            // Its faces are painted with its texts, below.
            TRY(button->SetImage(ButtonImageMode::TwoStatesSized, w, h));
            button->SetTextColors(ButtonStyle::Normal | ButtonStyle::TextAtOrigin,
                                  ButtonStyle::Highlighted | ButtonStyle::TextAtOrigin, ButtonStyle::None);
            button->fontWidth = metrics.buttonFont.width;
            button->fontHeight = metrics.buttonFont.height;
            button->SetPosition(static_cast<u16>((width - w) / 2 + x),
                                static_cast<u16>(height - metrics.switchBottomMargin - h + y));
            button->SetCallback([](ButtonControl& pressed, ActionObject&) { pressed.pressedMark = true; });
            if (Layer* layer = button->GetLayer())
                layer->composition.keyEnabled = false;
            switches_[look] = std::move(button);
        }
        RefreshTexts();
        return EFI_SUCCESS;
    }

    // The skin, the value half's gradient and "XMP Profile" in the left half, in both looks of a switch button.
    void PaintSwitchFaces(ButtonControl& button, usize look) const
    {
        const DramMetrics& metrics = layout->Pick(Metrics);
        const i32 w = button.width;
        const i32 h = button.height;
        ApplyEasyButtonSkin(button, nullptr, 0);
        DrawButtonColourBars(button, w / 2, 2, w / 2 - 2, h - 4, 0, SwitchLooks[look].normal,
                             SwitchLooks[look].focused);
        const String label = LoadHiiString(Str::XmpProfileLabel);
        const TextExtent extent = GetStringPixelExtent(label, metrics.xmpLabelFont.width, metrics.xmpLabelFont.height);
        for (usize state = 0; state < 2; ++state)
            DrawTextInto(button.StateImage(state).View(), (w / 2 - extent.width) / 2, (h - extent.height) / 2, label,
                         metrics.xmpLabelFont, LabelColour);
    }

    void RefreshTexts()
    {
        static_cast<void>(InvalidateTilePanel());
        const DramMetrics& metrics = layout->Pick(Metrics);
        for (usize look = 0; look < switches_.size(); ++look) {
            ButtonControl* button = switches_[look].get();
            if (!button)
                continue;
            // The language may have changed.
            PaintSwitchFaces(*button, look);
            switchTexts_[look] = LoadHiiString(SwitchLooks[look].text);
            button->SetText(switchTexts_[look].c_str());
            const TextExtent extent =
                GetStringPixelExtent(switchTexts_[look], metrics.buttonFont.width, metrics.buttonFont.height);
            button->textX = static_cast<u16>((button->width / 2 - extent.width) / 2 + button->width / 2);
            button->textY = static_cast<u16>((button->height - extent.height) / 2);
            button->drawn = false;
        }
    }

    ButtonControl* ShownSwitch() const
    {
        if (!xmpAvailable_)
            return nullptr;
        const usize look = setting_ == 1 || setting_ == 2 ? setting_ : 0;
        return switches_[look] ? switches_[look].get() : switches_[0].get();
    }

    void LayoutSlots()
    {
        const DramMetrics& metrics = layout->Pick(Metrics);
        const i32 margin = metrics.slotMargin;
        slotWidth_ = columns_ == 1 ? width - 2 * margin : width / 2 - margin / 2 - margin;
        i32 widest = 0;
        for (const DramSlot& slot : DramSlotTable)
            widest = std::max(widest, GetStringPixelWidth(LoadHiiString(slot.label), metrics.slotLabelFont.width,
                                                          metrics.slotLabelFont.height));
        labelOffset_ = (slotWidth_ - widest) / 2;
    }

    // A slot's box in the tile, by its grid cell: slot i fills column i / rows, row i % rows.
    Rect SlotRect(usize slot) const
    {
        const DramMetrics& metrics = layout->Pick(Metrics);
        const i32 column = static_cast<i32>(slot) / rows_;
        const i32 row = static_cast<i32>(slot) % rows_;
        const i32 left = column == 0 ? metrics.slotMargin : (metrics.slotMargin + width) / 2;
        const i32 top = metrics.titleFont.height + metrics.title.y + pitch_ + 5 + row * (pitch_ + boxHeight_);
        return {left, top, slotWidth_, boxHeight_};
    }

    void Paint(Surface pixels) const
    {
        const DramMetrics& metrics = layout->Pick(Metrics);
        DrawPanelIcon(pixels, metrics.iconPosition.x, metrics.iconPosition.y);
        for (usize slot = 0; slot < DramSlotTable.size(); ++slot)
            if (!populated_[slot])
                PaintEmptySlot(pixels, slot);
        if (xmpAvailable_)
            PaintDescriptions(pixels);
    }

    // A slot's box in the tile: a little taller than its row, centred on it.
    Rect SlotBoxRect(usize slot) const
    {
        const Rect rect = SlotRect(slot);
        const i32 boxHeight = pitch_ / 2 + boxHeight_;
        return {rect.x, rect.y + boxHeight_ / 2 - boxHeight / 2, rect.width, boxHeight};
    }

    // An empty slot: a dim box, alternately warm and black, with a line along its foot and a grey label.
    void PaintEmptySlot(Surface pixels, usize slot) const
    {
        const DramMetrics& metrics = layout->Pick(Metrics);
        const Rect rect = SlotRect(slot);
        const String label = LoadHiiString(DramSlotTable[slot].label);
        const Surface box = pixels.Sub(SlotBoxRect(slot));
        const u32 colour = slot % 2 == 1 ? SlotBoxOdd : SlotBoxEven;
        const u32 boxOpacity = Opacity(metrics.slotBoxTransparency);
        for (i32 row = 0; row < box.height; ++row)
            for (i32 column = 0; column < box.width; ++column)
                PaintPixel(box.At(column, row), AlphaBlendPixel(colour, box.At(column, row), boxOpacity));
        const u32 lineOpacity = Opacity(metrics.lineTransparency);
        for (i32 column = 0; column < box.width && box.height >= 2; ++column) {
            const bool solid = slot % 2 == 1;
            const u32 alpha = solid ? 255 : ((column / 4) % 2 == 0 ? 220 : 128);
            u32& last = box.At(column, box.height - 1);
            PaintPixel(last, AlphaBlendPixel(solid ? SolidLine : DashedLine, last, alpha));
            u32& above = box.At(column, box.height - 2);
            PaintPixel(above, AlphaBlendPixel(solid ? SolidLine : DashedLine, above, alpha * lineOpacity / 255));
        }
        DrawTextInto(pixels, rect.x + labelOffset_, rect.y + (boxHeight_ - metrics.slotLabelFont.height) / 2, label,
                     metrics.slotLabelFont, EmptySlotText);
    }

    // A populated slot is a button of its own over the panel, made at the first draw: a bar that lights up while
    // the slot is the selection, blended over what the panel shows under it.
    EFI_STATUS CreateSlotButtons()
    {
        const DramMetrics& metrics = layout->Pick(Metrics);
        for (usize slot = 0; slot < DramSlotTable.size(); ++slot) {
            if (!populated_[slot])
                continue;
            const Rect box = SlotBoxRect(slot);
            auto button = TRY(CreateButton([](ButtonControl& pressed, ActionObject&) { pressed.pressedMark = true; },
                                           static_cast<u16>(x + box.x), static_cast<u16>(y + box.y)));
            TRY(button->SetImage(ButtonImageMode::TwoStatesSized, static_cast<u16>(box.width),
                                 static_cast<u16>(box.height)));
            slotLabels_[slot] = LoadHiiString(DramSlotTable[slot].label);
            button->SetText(slotLabels_[slot].c_str());
            const ButtonStyle atOrigin = ButtonStyle::TextAtOrigin;
            button->SetTextColors(ButtonStyle::Normal | atOrigin, ButtonStyle::Highlighted | atOrigin,
                                  ButtonStyle::Normal | atOrigin);
            button->SetFillColors(0, 0, 0, 0, 0, 0, 0, SlotText, SelectedSlotText);
            button->fontWidth = metrics.buttonFont.width;
            button->fontHeight = metrics.buttonFont.height;
            button->textX = static_cast<u16>(std::max(0, labelOffset_));
            button->textY = static_cast<u16>(std::max(0, (box.height - metrics.buttonFont.height) / 2));
            if (Layer* layer = button->GetLayer()) {
                layer->composition.perPixelAlpha = false;
                layer->composition.keyEnabled = false;
            }
            slotButtons_[slot] = std::move(button);
        }
        // Every slot's box has one size: the two bars are made once.
        for (const auto& button : slotButtons_) {
            if (!button)
                continue;
            for (usize look = 0; look < slotBars_.size(); ++look)
                static_cast<void>(
                    DrawSlotBar(slotBars_[look], {button->width, button->height}, look == 0 ? 0x5A5A5A : 0xFFC800));
            break;
        }
        slotButtonsMade_ = true;
        MarkSelection();
        return EFI_SUCCESS;
    }

    // Both faces of a slot button from what the panel shows under it now, with the bar blended over it.
    void ComposeSlotFaces(ButtonControl& button) const
    {
        Layer* panelLayer = panel ? panel->GetLayer() : nullptr;
        if (!panelLayer)
            return;
        for (usize look = 0; look < 2; ++look) {
            const Surface face = button.StateImage(look).View();
            GetBufferRect(panelLayer->Pixels(), button.x - panel->x, button.y - panel->y, face);
            if (!slotBars_[look].Empty())
                ComposeImage(slotBars_[look].View(),
                             {.keyEnabled = false, .alphaEnabled = true, .alpha = SlotButtonOpacity}, face, 0, 0);
        }
    }

    void DrawSlotButtons()
    {
        if (!slotButtonsMade_ && Failed(CreateSlotButtons()))
            slotButtonsMade_ = true;  // Without them the slots show as the panel paints them.
        for (const auto& button : slotButtons_) {
            if (!button)
                continue;
            if (!button->drawn)
                ComposeSlotFaces(*button);
            static_cast<void>(button->Draw());
        }
    }

    struct GradientBoxShape {
        i32 width;
        i32 height;
    };
    static EFI_STATUS DrawSlotBar(PixelImage& bar, GradientBoxShape shape, u32 top)
    {
        bar = TRY(PixelImage::Allocate(shape.width, shape.height, 0));
        // From the colour at the top to black a quarter of the height above the foot.
        const i32 end = std::max(1, shape.height - shape.height / 4);
        for (i32 row = 0; row < shape.height; ++row) {
            const i32 step = std::min(row, end);
            u32 colour = 0;
            for (u32 shift : {0u, 8u, 16u}) {
                const u32 channel = (top >> shift) & 0xFF;
                colour |= (channel * u32(end - step) / u32(end)) << shift;
            }
            DrawHLine(bar.View(), 0, row, shape.width, colour);
        }
        return EFI_SUCCESS;
    }

    void PaintDescriptions(Surface pixels) const
    {
        const DramMetrics& metrics = layout->Pick(Metrics);
        const i32 top = metrics.slotAreaHeight + xmpOffset_;
        const i32 count = profileCount_ >= 2 ? 2 : 1;
        const i32 boxWidth =
            count == 2 ? (width - metrics.descriptionGap) / 2 - metrics.slotMargin : width - 2 * metrics.slotMargin;
        for (i32 profile = 0; profile < count; ++profile) {
            const i32 left = profile == 0 ? metrics.slotMargin : metrics.descriptionGap + boxWidth + metrics.slotMargin;
            FillRect(pixels.Sub({left, top, boxWidth, metrics.descriptionHeight}), DescriptionFills[usize(profile)]);
            const String& text = descriptions_[usize(profile)];
            if (text.empty() || text == u"%s")
                continue;
            const TextExtent extent =
                GetStringPixelExtent(text, metrics.descriptionFont.width, metrics.descriptionFont.height);
            DrawTextInto(pixels, left + (boxWidth - extent.width) / 2,
                         top + (metrics.descriptionHeight - extent.height) / 2, text, metrics.descriptionFont,
                         SelectedSlotText);
        }
    }

    EFI_STATUS HandleKey(ActionObject& action)
    {
        const u16 slots = static_cast<u16>(DramSlotTable.size());
        const u16 switchIndex = slots;
        switch (MapKeyToAction(action.key)) {
        case ActionCode::Left:
        case ActionCode::Right: {
            if (selected_ == NoSelection || selected_ >= slots || columns_ < 2)
                return EFI_UNSUPPORTED;
            const bool right = MapKeyToAction(action.key) == ActionCode::Right;
            const i32 column = selected_ / rows_;
            const i32 target = right ? column + 1 : column - 1;
            if (target < 0 || target >= columns_)
                return EFI_UNSUPPORTED;
            const usize candidate = usize(target) * rows_ + selected_ % rows_;
            if (candidate >= slots || !populated_[candidate])
                return EFI_UNSUPPORTED;
            Select(static_cast<u16>(candidate));
            return EFI_SUCCESS;
        }
        case ActionCode::Up: {
            if (selected_ == NoSelection)
                return EFI_UNSUPPORTED;
            for (i32 slot = i32(std::min(selected_, slots)) - 1; slot >= 0; --slot) {
                if (populated_[usize(slot)]) {
                    Select(static_cast<u16>(slot));
                    return EFI_SUCCESS;
                }
            }
            return EFI_UNSUPPORTED;
        }
        case ActionCode::Down: {
            if (selected_ == NoSelection || selected_ >= slots)
                return EFI_UNSUPPORTED;
            for (usize slot = selected_ + 1u; slot < slots; ++slot) {
                if (populated_[slot]) {
                    Select(static_cast<u16>(slot));
                    return EFI_SUCCESS;
                }
            }
            if (!xmpAvailable_)
                return EFI_UNSUPPORTED;
            Select(switchIndex);
            return EFI_SUCCESS;
        }
        case ActionCode::Enter:
            if (selected_ == switchIndex && xmpAvailable_)
                return CycleXmpProfile();
            if (selected_ < slots && populated_[selected_]) {
                OpenTweaker(selected_);
                return EFI_SUCCESS;
            }
            return EFI_UNSUPPORTED;
        default:
            return EFI_UNSUPPORTED;
        }
    }

    void Select(u16 item)
    {
        if (selected_ == item)
            return;
        selected_ = item;
        MarkSelection();
    }

    // The selection is lit while the tile has the focus: a populated slot's button, or the switch.
    void MarkSelection()
    {
        const bool switchLit = focus && selected_ == DramSlotTable.size();
        for (const auto& button : switches_)
            if (button)
                button->SetState(~ButtonState::Highlighted, switchLit ? ButtonState::Highlighted : ButtonState::None);
        for (usize slot = 0; slot < slotButtons_.size(); ++slot)
            if (ButtonControl* button = slotButtons_[slot].get())
                button->SetState(~ButtonState::Highlighted,
                                 focus && selected_ == slot ? ButtonState::Highlighted : ButtonState::None);
    }

    // The tweaker opens on the slot's own page; its texts are the system's own, so it needs no package handle.
    static void OpenTweaker(usize slot) { RunDramTweaker(nullptr, DramSlotTable[slot].index); }

    bool xmpAvailable_ = false;
    u8 setting_ = 0;
    u16 profileCount_ = 0;
    std::array<std::unique_ptr<ButtonControl>, 3> switches_;
    std::array<String, 3> switchTexts_;  // The buttons keep pointers to them.
    std::array<String, 2> descriptions_;
    std::array<bool, DramSlotTable.size()> populated_{};
    std::array<std::unique_ptr<ButtonControl>, DramSlotTable.size()> slotButtons_;
    std::array<String, DramSlotTable.size()> slotLabels_;  // The buttons keep pointers to them.
    bool slotButtonsMade_ = false;
    std::array<PixelImage, 2> slotBars_;  // Normal and lit.
    u16 columns_ = 1;
    u16 rows_ = 2;
    u16 boxHeight_ = 0;
    i32 pitch_ = 0;
    i32 xmpOffset_ = 0;
    i32 slotWidth_ = 0;
    i32 labelOffset_ = 0;
    u16 selected_ = NoSelection;
};

}  // namespace

EFI_STATUS ConstructEasyDramInfoTile(std::unique_ptr<EasyTile>& tile, u16 code)
{
    return ConstructTile<EasyDramInfoTile, TileCode::DramInfo>(tile, code);
}
