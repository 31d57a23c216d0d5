#include "ui/controls/LanguageSelector.h"

#include <algorithm>
#include <cstring>

#include "core/forms/Callback.h"
#include "core/forms/IfrQuestions.h"
#include "core/support/AccessLevel.h"
#include "core/support/HiiStrings.h"
#include "core/variables/PasswordRecord.h"
#include "core/variables/VariableCache.h"
#include "render/GraphicsContext.h"
#include "render/GraphicsScreen.h"
#include "render/layout/LayoutTable.h"
#include "render/text/TextMeasure.h"
#include "strings/LanguageNames.h"
#include "ui/ActionObject.h"
#include "ui/ApplicationObject.h"
#include "ui/FrameObject.h"
#include "ui/controls/PageHeader.h"
#include "ui/dialogs/ListBox.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/ScrollBar.h"

namespace {

constexpr u16 SelectorWidth = 128;
constexpr u16 ScreenEdge = 16;
// The usual window, without blurring the screen behind it.
constexpr WindowStyle ListStyle = WindowStyle::Default & ~WindowStyle::Backdrop;
constexpr u32 ListColour = 0x2F2B31;
// The list's title is the same in every language.
constexpr StringView ListTitle = u"Language";

}  // namespace

constexpr std::array<LanguageNamePair, 16> LanguageNameTable = {{
    {Str::EnglishName, Str::EnglishCode},
    {Str::FrenchName, Str::FrenchCode},
    {Str::SpanishName, Str::SpanishCode},
    {Str::GermanName, Str::GermanCode},
    {Str::RussianName, Str::RussianCode},
    {Str::KoreanName, Str::KoreanCode},
    {Str::ItalianName, Str::ItalianCode},
    {Str::DanishName, Str::DanishCode},
    {Str::FinnishName, Str::FinnishCode},
    {Str::DutchName, Str::DutchCode},
    {Str::NorwegianName, Str::NorwegianCode},
    {Str::PortugueseName, Str::PortugueseCode},
    {Str::SwedishName, Str::SwedishCode},
    {Str::JapaneseName, Str::JapaneseCode},
    {Str::SimplifiedChineseName, Str::SimplifiedChineseCode},
    {Str::TraditionalChineseName, Str::TraditionalChineseCode},
}};

LanguageSelector::LanguageSelector() = default;

LanguageSelector::~LanguageSelector() = default;

EFI_STATUS LanguageSelector::Initialize(const SetupControlRecord* source)
{
    TRY(ControlBase::Initialize(source));
    if (!source)
        return EFI_INVALID_PARAMETER;
    hiiHandle = record.package;
    const OneOfOptions found = TRY(GetOneOfOptions(record));
    if (const GraphicsContext* context = Graphics()) {
        fontWidth_ = context->fontWidth;
        fontHeight_ = context->fontHeight;
    }
    options.clear();
    nameIds.clear();
    for (usize k = 0; k < found.texts.size() && k < found.values.size(); ++k) {
        options.push_back({found.texts[k], found.values[k]});
        const String text = LoadHiiString(found.package, found.texts[k]);
        width = u16(std::max<i32>(width, GetStringPixelWidth(text, fontWidth_, fontHeight_)));
        std::optional<u16> row;
        for (u16 name = 0; name < LanguageNameTable.size() && !row; ++name) {
            if (LoadHiiString(LanguageNameTable[name].fullName) == text)
                row = name;
        }
        nameIds.push_back(row);
    }
    hiiHandle = found.package;
    hasCallback = found.hasCallback || Has(record.flags, ControlFlags::CallsDriver);
    questionId = Has(record.flags, ControlFlags::CallsDriver) ? record.questionId : found.questionId;
    return EFI_SUCCESS;
}

EFI_STATUS LanguageSelector::SetFocus(bool on)
{
    if (popup_)
        return EFI_UNSUPPORTED;
    return button_ ? button_->SetFocus(on) : EFI_SUCCESS;
}

EFI_STATUS LanguageSelector::SetPosition(u16 newX, u16 newY)
{
    if (button_ && button_->y == 0)
        button_->SetPosition(newX, newY);
    return ControlBase::SetPosition(newX, newY);
}

EFI_STATUS LanguageSelector::SetDimensions(u16 newWidth, u16 newHeight)
{
    static_cast<void>(newHeight);
    return ControlBase::SetDimensions(newWidth, 0);
}

u16 LanguageSelector::FindCurrentLanguageOption()
{
    if (options.empty())
        return 0;
    const auto op = QuestionOpcodeOf(record);
    const u16 questionWidth = op ? std::min<u16>(GetQuestionWidth(*op), 16) : 0;
    const u16 offset = GetControlVarOffset(record);
    std::array<u8, 16> value{};
    if (Failed(VariableCache().ReadValue(record.variableIndex, offset, MutableBytes(value.data(), questionWidth))))
        return 0;
    u64 number = 0;
    std::memcpy(&number, value.data(), sizeof(number));
    for (u16 option = 0; option < Count(); ++option) {
        if (options[option].value == number)
            return option;
    }
    // A value that no option holds takes the default's option, or the first; and is repaired to it.
    std::optional<u16> chosen;
    if (record.valueWidth != 0) {
        std::array<u8, 16> standard{};
        if (Succeeded(VariableCache().ReadValue(record.variableIndex, offset,
                                                MutableBytes(standard.data(), questionWidth), true))) {
            u16 wanted = 0;
            std::memcpy(&wanted, standard.data(), sizeof(wanted));
            for (u16 option = 0; option < Count() && !chosen; ++option) {
                if (options[option].value == wanted)
                    chosen = option;
            }
        }
    }
    const u16 option = chosen.value_or(0);
    const u64 repaired = options[option].value;
    VariableCache().WriteValue(record.variableIndex, offset,
                               Bytes(reinterpret_cast<const u8*>(&repaired), std::min<u16>(questionWidth, 2)));
    return option;
}

String LanguageSelector::LabelOf(u16 option) const
{
    if (option < nameIds.size() && nameIds[option])
        return LoadHiiString(LanguageNameTable[*nameIds[option]].shortCode);
    // A language that the table does not know shows its own name.
    return option < options.size() ? LoadHiiString(hiiHandle, options[option].text) : String();
}

void LanguageSelector::CentreLabel()
{
    ButtonControl& button = *button_;
    const i32 textWidth = GetStringPixelWidth(label_, button.fontWidth, button.fontHeight);
    button.textX = u16(std::max(0, (button.width - textWidth) / 2));
    button.textY = u16(std::max(0, (button.height - ResolveFontHeight(button.fontHeight)) / 2 + 2));
}

EFI_STATUS LanguageSelector::Draw()
{
    if (!button_) {
        auto button = TRY(CreateButton([this](ButtonControl&, ActionObject&) { OpenLanguageList(); }, x, y));
        if (const GraphicsContext* context = Graphics(); context && context->layout) {
            const std::array images = {context->layout->images.languageButton,
                                       context->layout->images.languageButtonFocused};
            button->SetImage(ButtonImageMode::TwoStates, images);
        }
        button->SetTextColors(ButtonStyle::Normal | ButtonStyle::TextAtOrigin,
                              ButtonStyle::Highlighted | ButtonStyle::TextAtOrigin,
                              ButtonStyle::Normal | ButtonStyle::TextAtOrigin);
        button->focus = focus;
        button_ = std::move(button);
    }
    if (popup_)
        static_cast<void>(popup_->Draw());
    button_->SetState(ButtonState::All & ~ButtonState::Disabled, popup_ ? ButtonState::Disabled : ButtonState::None);
    current = FindCurrentLanguageOption();
    String label = LabelOf(current);
    if (label != label_ || !button_->Text()) {
        label_ = std::move(label);
        CentreLabel();
        button_->SetText(label_.c_str());
    }
    return button_->Draw();
}

EFI_STATUS LanguageSelector::HandleAction(ActionObject& action)
{
    if (!popup_)
        return button_ ? button_->HandleAction(action) : EFI_UNSUPPORTED;
    const EFI_STATUS status = popup_->HandleAction(action);
    if (!closePopup_)
        return status;
    // The list is done: it goes now that its own HandleAction has returned.
    closePopup_ = false;
    popup_.reset();
    classFlag = 0;
    if (button_)
        button_->drawn = false;
    return EFI_SUCCESS;
}

void LanguageSelector::OpenLanguageList()
{
    if (popup_ || options.empty())
        return;
    if (CurrentAccessLevel() == AccessLevel::User && (GetPasswordInstalledMask() & 3) != 0)
        return;
    const GraphicsContext* context = Graphics();
    if (!context || !context->layout || !button_)
        return;
    const LayoutTable& layout = *context->layout;
    auto list = TryMake<ListBoxBase>();
    if (!list)
        return;
    ListBoxBase& popup = **list;
    classFlag = ControlExpanded;
    if (Failed(popup.Initialize(&record))) {
        classFlag = 0;
        return;
    }
    popup.SetStyle(ListStyle);
    popup.panelColour = ListColour;
    popup.SelectOption(current);
    popup.SetCallback([this](ListBoxBase&, std::optional<u16> row) { LanguageChosen(row); });
    popup.title = String(ListTitle);
    popup.titleFontWidth = layout.window.titleFontWidth;
    popup.titleFontHeight = layout.window.titleFontHeight;

    const ButtonControl& button = *button_;
    const i32 titleWidth = GetStringPixelWidth(popup.title, popup.titleFontWidth, popup.titleFontHeight);
    i32 rowWidth = layout.language.textGap + std::max<i32>(button.width, titleWidth);
    if (popup.scrollShown)
        rowWidth += layout.popup.scrollBarWidth + 8;
    const i32 windowWidth = layout.language.extraWidth + rowWidth;
    const i32 rows = std::max<i32>(popup.visibleRows, 1);
    // Above the button, as far as the screen lets it.
    const i32 top = std::max(0, button.y - (popup.Count() + 2) * button.height + 2);
    const i32 windowHeight =
        popup.rowHeight * rows + layout.popup.bottomMargin + layout.popup.titleHeight + layout.window.titleBarHeight;
    const i32 left = button.x + windowWidth < context->width - ScreenEdge
                         ? std::max(0, button.x - windowWidth / 4)
                         : std::max(0, button.x + button.width - windowWidth);
    popup.SetPosition(u16(left), u16(top));
    popup.SetDimensions(u16(windowWidth), u16(windowHeight));
    popup.listX = u16(left + layout.language.rowX);
    popup.listY = u16(top + layout.popup.titleHeight + layout.window.titleBarHeight);
    popup.rowWidth = u16(rowWidth);
    popup_ = std::move(*list);
    button_->drawn = false;
}

void LanguageSelector::LanguageChosen(std::optional<u16> row)
{
    closePopup_ = true;
    if (!row || !popup_)
        return;
    const u16 option = popup_->OptionOfRow(*row);
    if (option == current || option >= Count())
        return;
    current = option;
    static_cast<void>(ApplyLanguage());
}

bool LanguageSelector::ApplyLanguage()
{
    const auto op = QuestionOpcodeOf(record);
    const u16 questionWidth = op ? GetQuestionWidth(*op) : 0;
    const u64 value = options[current].value;
    // A copy of what the calls below need: a driver's callback may rebuild the page and retire the selector.
    const SetupControlRecord question = record;
    const QuestionId id = questionId;
    const bool callsDriver = hasCallback;
    if (!Report({.kind = ControlEventKind::ValueChanged,
                 .variableIndex = question.variableIndex,
                 .offset = GetControlVarOffset(question),
                 .value = Bytes(reinterpret_cast<const u8*>(&value), std::min<u16>(questionWidth, sizeof(value)))}))
        return false;
    if (callsDriver) {
        static_cast<void>(RunQuestionCallback(question, id, IfrValueType::Number8, QuestionCallback::Change));
        if (Retired())
            return false;
    }
    label_ = LabelOf(current);
    if (button_) {
        CentreLabel();
        button_->SetText(label_.c_str());
    }
    // The header speaks the new language from the next draw on.
    RebuildHeaderTabs();
    static_cast<void>(ShowBackgroundLayer());
    ApplyPlatformLang();
    if (ApplicationObject* application = Application())
        application->repaintScreen = true;
    return true;
}

EFI_STATUS AddLanguageSelectorToFrame(FrameObject& frame)
{
    ApplicationObject* application = Application();
    if (application && !application->languageQuestion)
        application->languageQuestion = FindLanguageQuestion();
    if (!application || !application->languageQuestion)
        return EFI_SUCCESS;
    const GraphicsContext* context = Graphics();
    const LayoutTable* layout = context ? context->layout : nullptr;
    if (!context || !layout)
        return EFI_NOT_READY;
    auto selector = TRY(TryMake<LanguageSelector>());
    // The chosen language goes through the frame as any question's value does: into the cache, which stores it.
    selector->SetEventHandler(
        [&frame](ControlBase& sender, const ControlEvent& event) { ValueChangedCallback(frame, sender, event); });
    frame.layout.left = u16(std::max(0, context->width - SelectorWidth - ScreenEdge));
    frame.layout.top = layout->language.frameTop;
    frame.layout.width = SelectorWidth;
    frame.layout.height = 27;
    const SetupControlRecord question = *application->languageQuestion;
    TRY(frame.AdoptControl(std::move(selector), &question));
    ControlBase& added = *frame.Control(frame.Count() - 1);
    added.SetDimensions(SelectorWidth, layout->language.height);
    added.SetPosition(layout->language.x, layout->language.y);
    frame.focused = frame.Count() - 1;
    return EFI_SUCCESS;
}
