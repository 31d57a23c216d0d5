// The language tile: a button with the current setup language that opens a full-screen translucent list of the
// languages that the language question offers. A choice is stored at once, through the question, and the page speaks
// the new language from its next draw on. Without a language question the button shows the first option and opens
// nothing.
#include <cstring>

#include "core/forms/Callback.h"
#include "core/forms/IfrQuestions.h"
#include "core/variables/SetupData.h"
#include "core/variables/VariableCache.h"
#include "easymode/EasyModePage.h"
#include "easymode/EasyTiles.h"
#include "easymode/TileDrawing.h"
#include "render/Frames.h"
#include "render/GraphicsContext.h"
#include "render/GraphicsScreen.h"
#include "render/text/TextMeasure.h"
#include "strings/EasyTiles.h"
#include "ui/ActionObject.h"
#include "ui/FrameObject.h"
#include "ui/widgets/DropDownList.h"

namespace {

struct LanguageMetrics {
    FontSize measureFont;  // The button's text is placed as if in this size...
    FontSize buttonFont;   // ... and drawn in this one.
    FontSize optionFont;
    FontSize titleFont;
    ScreenPoint titlePlace;
    FontSize itemFont;
    FontSize selectedItemFont;
    TileRect list;
    u16 rowMargin;
    u16 titleAreaHeight;
    u16 itemPad;
    u16 rowSpacing;
    u16 transparency;  // Of the list's backdrop, percent.
};
constexpr std::array<LanguageMetrics, 2> Metrics{{
    {.measureFont = {20, 20},
     .buttonFont = {14, 14},
     .optionFont = {22, 22},
     .titleFont = {24, 24},
     .titlePlace = {0, 50},
     .itemFont = {20, 20},
     .selectedItemFont = {22, 22},
     .list = {0, 38, 1024, 720},
     .rowMargin = 5,
     .titleAreaHeight = 120,
     .itemPad = 50,
     .rowSpacing = 3,
     .transparency = 5},
    {.measureFont = {28, 28},
     .buttonFont = {22, 22},
     .optionFont = {32, 32},
     .titleFont = {34, 34},
     .titlePlace = {0, 70},
     .itemFont = {28, 28},
     .selectedItemFont = {32, 32},
     .list = {0, 55, 1920, 1010},
     .rowMargin = 8,
     .titleAreaHeight = 168,
     .itemPad = 90,
     .rowSpacing = 6,
     .transparency = 5},
}};

constexpr u16 ButtonSkinTransparency = 30;

// The colours of the tiles' panels, with their orange accent.
SkinColourSet ListColours()
{
    return {{{0x1D1D1D, 0x1D1D1D, 0x1D1D1D, 0x1D1D1D, 0x1D1D1D, 0xFF781E},
             {0x574008, 0x574008, 0x574008, 0x574008, 0x574008, 0xFF781E},
             {0x1E1E1E, 0x1E1E1E, 0x1E1E1E, 0x1E1E1E, 0x1E1E1E, 0xFF781E}}};
}

class EasyLanguageTile : public EasyTile {
public:
    ~EasyLanguageTile() override { list_.reset(); }

    EFI_STATUS Initialize(const SetupControlRecord* record) override
    {
        TRY(EasyTile::Initialize(record));
        question_ = FindLanguageQuestion();
        if (question_) {
            auto found = GetOneOfOptions(*question_);
            if (!found)
                return found.error();
            options_ = *std::move(found);
        }
        const LanguageMetrics& metrics = layout->Pick(Metrics);
        widest_ = 0;
        for (const StringId text : options_.texts)
            widest_ = std::max(widest_, GetStringPixelWidth(LoadHiiString(options_.package, text),
                                                            metrics.optionFont.width, metrics.optionFont.height));
        TRY(BuildButton());
        BuildTileTip(Str::ChangeLanguageTip);
        return EFI_SUCCESS;
    }

    EFI_STATUS Draw() override
    {
        if (!button_)
            return EFI_SUCCESS;
        if (list_) {
            button_->SetState(~ButtonState::Highlighted, ButtonState::Disabled);
            return list_->Draw();
        }
        button_->SetState(~ButtonState::Disabled, ButtonState::None);
        if (const u16 now = FindCurrent(); now != current_) {
            current_ = now;
            Relabel();
        }
        return button_->Draw();
    }

    EFI_STATUS HandleAction(ActionObject& action) override
    {
        if (!list_)
            return button_ ? button_->HandleAction(action) : EFI_UNSUPPORTED;
        chosen_ = false;
        const EFI_STATUS status = list_->HandleAction(action);
        if ((status == EFI_SUCCESS && chosen_) || status == EFI_ABORTED) {
            CloseList();
            return EFI_SUCCESS;
        }
        return status;
    }

    EFI_STATUS SetFocus(bool on) override
    {
        StoreFocus(on);
        if (list_ || !button_)
            return EFI_SUCCESS;
        button_->SetFocus(on);
        if (!on)
            button_->SetState(~ButtonState::Highlighted, ButtonState::None);
        return EFI_SUCCESS;
    }

private:
    // The option that the question's value holds; a value that none holds is repaired to the default's option, or
    // to the first.
    u16 FindCurrent()
    {
        if (!question_ || options_.values.empty())
            return 0;
        const auto op = QuestionOpcodeOf(*question_);
        const u16 width = op ? std::min<u16>(GetQuestionWidth(*op), 8) : 0;
        const u16 offset = GetControlVarOffset(*question_);
        u64 value = 0;
        if (Failed(VariableCache().ReadValue(question_->variableIndex, offset,
                                             MutableBytes(reinterpret_cast<u8*>(&value), width))))
            return 0;
        for (u16 option = 0; option < options_.values.size(); ++option)
            if (options_.values[option] == value)
                return option;
        u64 standard = 0;
        u16 option = 0;
        if (Succeeded(VariableCache().ReadValue(question_->variableIndex, offset,
                                                MutableBytes(reinterpret_cast<u8*>(&standard), width), true)))
            for (u16 candidate = 0; candidate < options_.values.size(); ++candidate)
                if (options_.values[candidate] == standard) {
                    option = candidate;
                    break;
                }
        const u64 repaired = options_.values[option];
        VariableCache().WriteValue(question_->variableIndex, offset,
                                   Bytes(reinterpret_cast<const u8*>(&repaired), std::min<u16>(width, 2)));
        return option;
    }

    EFI_STATUS BuildButton()
    {
        current_ = FindCurrent();
        auto button = TRY(CreateButton([this](ButtonControl&, ActionObject&) { OpenList(); }, x, y));
        TRY(button->SetImage(ButtonImageMode::TwoStatesSized, width, height));
        auto background = TRY(PixelImage::Allocate(width, height));
        if (const Layer* layer = Graphics() ? Graphics()->backgroundLayer : nullptr)
            GetBufferRect(layer->Pixels(), x, y, background.View());
        ApplyEasyButtonSkin(*button, &background, ButtonSkinTransparency);
        const LanguageMetrics& metrics = layout->Pick(Metrics);
        button->fontWidth = metrics.buttonFont.width;
        button->fontHeight = metrics.buttonFont.height;
        const ButtonStyle atOrigin = ButtonStyle::TextAtOrigin;
        button->SetTextColors(ButtonStyle::Normal | atOrigin, ButtonStyle::Highlighted | atOrigin,
                              ButtonStyle::Normal | atOrigin);
        button->SetFillColors(0, 0, 0, 0, 0, 0, 0, 0xDCDCDC, 0xFAFAFA);
        button_ = std::move(button);
        Relabel();
        return EFI_SUCCESS;
    }

    void Relabel()
    {
        label_ =
            current_ < options_.texts.size() ? LoadHiiString(options_.package, options_.texts[current_]) : String();
        const LanguageMetrics& metrics = layout->Pick(Metrics);
        const i32 textWidth = GetStringPixelWidth(label_, metrics.measureFont.width, metrics.measureFont.height);
        button_->textX = static_cast<u16>(std::max(0, (width - textWidth) / 2));
        button_->textY = static_cast<u16>(std::max(0, (height - metrics.measureFont.height) / 2));
        button_->SetText(label_.c_str());
        button_->drawn = false;
    }

    void OpenList()
    {
        if (!question_ || options_.texts.empty() || list_)
            return;
        const LanguageMetrics& metrics = layout->Pick(Metrics);
        auto made = DropDownList::Create();
        if (!made)
            return;
        DropDownList& list = **made;
        const u16 rowHeight = static_cast<u16>(2 * metrics.rowMargin + metrics.measureFont.height);
        const i32 fit = (metrics.list.height - metrics.titleFont.height - metrics.titleAreaHeight) /
                        (metrics.rowSpacing + rowHeight);
        const u16 count = static_cast<u16>(options_.texts.size());
        const i32 scroll = count > fit && Graphics() ? Graphics()->layout->popup.scrollBarWidth + 8 : 0;
        const u16 boxWidth = static_cast<u16>(3 * metrics.itemPad + widest_ + scroll);
        if (Failed(list.Initialize(DropDownConfig{.rowWidth = boxWidth,
                                                  .rowHeight = rowHeight,
                                                  .listOffsetX = static_cast<u16>((metrics.list.width - boxWidth) / 2),
                                                  .listOffsetY = metrics.titleAreaHeight,
                                                  .textX = static_cast<u16>(2 * metrics.itemPad),
                                                  .textY = metrics.rowMargin,
                                                  .iconMargin = 0,
                                                  .iconY = 0,
                                                  .visibleRows = static_cast<u16>(std::clamp<i32>(fit, 1, count)),
                                                  .itemCount = count,
                                                  .highlightTransparency = 0,
                                                  .highlightBlend = 0,
                                                  .rowSpacing = metrics.rowSpacing})))
            return;
        list.listFlags = DropDownFlags::AtTextX | DropDownFlags::RaiseOnDraw;
        list.style = SkinStyle::Text | SkinStyle::Translucent | SkinStyle::FlatBoxes;
        list.textAlign = SkinTextAlign::CentreX | SkinTextAlign::AtTextY;
        list.alpha = static_cast<u16>((100 - metrics.transparency) * 255 / 100);
        list.SetColors(ListColours());
        list.SetDimensions(metrics.list.width, metrics.list.height);
        list.SetPosition(metrics.list.x, metrics.list.y);
        list.SetText(LoadHiiString(Str::LanguageSelect));
        list.SetFontSize(metrics.titleFont.width, metrics.titleFont.height);
        list.SetTextPosition(metrics.titlePlace.x, metrics.titlePlace.y);
        list.SetListFonts(metrics.itemFont.width, metrics.itemFont.height, metrics.selectedItemFont.width,
                          metrics.selectedItemFont.height);
        if (Failed(list.SetItems(options_.package, options_.texts)))
            return;
        // The selection's bar: a light gradient of the row's size, in place of the list's plain one.
        PixelImage bar;
        const GradientBox barBox{.width = list.rowWidth,
                                 .height = list.rowHeight,
                                 .style = BoxStyle::VerticalGradient | BoxStyle::WholeRect,
                                 .outline = 0xEDE2CF,
                                 .startColour = 0xEDE2CF,
                                 .endColour = 0xB1A89D};
        if (Succeeded(DrawGradientBox(barBox, bar, list.rowWidth, list.rowHeight)))
            list.highlight = ListImage{.x = list.listX, .y = list.listY, .pixels = std::move(bar), .flag = false};
        list.SetListColors(0xDCDCDC, 0xFAFAFA, 0xB1A89D);
        list.SetChoiceCallback([this](DropDownList&, u16 selected) { Choose(selected); });
        list.selected = current_;
        if (Failed(list.SetImageMode(1, SkinGradient::Box)))
            return;
        list_ = *std::move(made);
        classFlag = ControlExpanded;
    }

    void Choose(u16 selected)
    {
        chosen_ = true;
        if (selected == current_ || selected >= options_.values.size() || !question_)
            return;
        current_ = selected;
        const SetupControlRecord question = *question_;
        const auto op = QuestionOpcodeOf(question);
        const u16 width = op ? std::min<u16>(GetQuestionWidth(*op), 8) : 0;
        const u64 value = options_.values[selected];
        // The language is stored at once, and the screen loads its texts in it.
        if (Failed(VariableCache().WriteValue(question.variableIndex, GetControlVarOffset(question),
                                              Bytes(reinterpret_cast<const u8*>(&value), width))))
            return;
        if (options_.hasCallback)
            static_cast<void>(
                RunQuestionCallback(question, options_.questionId, IfrValueType::Number8, QuestionCallback::Change));
        ApplyPlatformLang();
        Relabel();
    }

    void CloseList()
    {
        list_.reset();
        classFlag = 0;
        button_->drawn = false;
        RefreshEasyPage();
    }

    std::optional<SetupControlRecord> question_;
    OneOfOptions options_;
    i32 widest_ = 0;
    u16 current_ = 0;
    bool chosen_ = false;
    String label_;
    std::unique_ptr<ButtonControl> button_;
    std::unique_ptr<DropDownList> list_;
};

}  // namespace

EFI_STATUS ConstructEasyLanguageTile(std::unique_ptr<EasyTile>& tile, u16 code)
{
    return ConstructTile<EasyLanguageTile, TileCode::Language>(tile, code);
}
