// The modal message boxes through which the system asks its questions and reports its results: a window with a
// title, a message wrapped to the box, and a row of buttons, a progress bar or nothing. The services below create a
// box, run it and destroy it within the call, except the progress box, which the caller holds from opening to
// closing, and the timed information box, which closes itself. Each box keeps its own texts and result, so that a
// box opened over another leaves the other's intact. A box shown while no graphical screen is open opens one for
// its length and puts back what the display showed.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/support/Strings.h"
#include "core/variables/SetupLinks.h"
#include "uefi/SimpleTextInEx.h"
#include "ui/dialogs/Window.h"
#include "ui/widgets/ProgressBar.h"

// Only the low four bits of a type word matter to the box.
enum class MessageBoxType : u8 {
    Plain = 0,     // No buttons; Enter does nothing.
    Ok = 1,        // One button, "Ok"; also every type that is not listed.
    OkCancel = 2,  // Left selects the first button, Right the second.
    YesNo = 3,
    Choice = 4,    // No buttons drawn: Left and Right move the choice among the options of ShowMessageBoxEx.
    Progress = 5,  // A progress bar.
    Silent = 6,    // No buttons, and the keys of a two-button box.
    NoYes = 7,     // "Yes" and "No", with "No" selected at the start.
};

constexpr MessageBoxType BoxTypeOf(u8 type)
{
    return static_cast<MessageBoxType>(type & 0x0F);
}
// The type of setup's and the easy page's help boxes, whose key lists stand in columns laid out as the text has
// them: an Ok box, with a high bit that the box does not read.
inline constexpr u8 HelpBoxType = 17;
static_assert(BoxTypeOf(HelpBoxType) == MessageBoxType::Ok);

// The answer of a box: the first button (Ok, Yes) or option 0; the second (Cancel, No) and every cancel; a Choice
// box's option; or that the box was not shown.
inline constexpr u8 FirstButton = 0;
inline constexpr u8 SecondButton = 1;
inline constexpr u8 NoResult = 0xFF;

// A key that ends a box at once, whatever it shows.
struct KeyBinding {
    ScanCode scanCode;
    char16_t character;
    KeyShiftState shiftState;  // A pattern, matched as the key options match theirs.
};
static_assert(sizeof(KeyBinding) == 8);

class MessageBoxWindow : public WindowBase {
public:
    using ResultCallback = std::function<void(MessageBoxWindow& box, u8 result)>;

    MessageBoxWindow() = default;
    ~MessageBoxWindow() override;

    using WindowBase::Initialize;
    // The texts of the template's package (0 or 0xFFFF for none; a title that cannot be loaded shows as a blank),
    // sized and centred on the screen.
    EFI_STATUS Initialize(const MessageBoxTemplate& box);
    // The texts themselves.
    EFI_STATUS Initialize(StringView boxTitle, StringView boxMessage);
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;
    EFI_STATUS SetFocus(bool on) override { return StoreFocus(on); }

    // A box with a button row or a progress bar grows by the row and stands centred again.
    EFI_STATUS SetType(u8 typeWord);
    EFI_STATUS SetProgress(u32 total, u32 done);
    // A new message for a box that stands already, in the same size.
    void SetMessage(StringView text);
    void SetCallback(ResultCallback callback) { result_ = std::move(callback); }

    MessageBoxType Type() const { return type_; }
    u8 Choice() const { return choice_; }
    const String& Message() const { return message_; }
    Rect Body() const { return body_; }

    // Lines of the form "key:   text" stand in two columns, every text at one x behind the widest key, as a
    // proportional font does not keep the columns that spaces make. Set before Initialize, which sizes the box.
    bool keyColumns = false;
    // Where the texts of such lines start, from the body's left; 0 without key columns.
    i32 KeyColumn() const { return keyColumn_; }

    // Under a box without buttons.
    String legend;
    u32 bodyStyle = 0;
    std::vector<StringId> options;  // Of a Choice box: its choice is among these.
    usize progressValue = 0;

private:
    EFI_STATUS Size();
    EFI_STATUS DrawButtons();
    EFI_STATUS DrawProgressBar();
    EFI_STATUS DrawOptions();
    EFI_STATUS DrawLegend();
    void Report(u8 result);
    void CentreOnScreen();
    u16 ButtonCount() const;

    EFI_STATUS DrawKeyColumns();

    String message_;
    i32 keyColumn_ = 0;
    MessageBoxType type_ = MessageBoxType::Plain;
    u8 choice_ = FirstButton;
    Rect body_;
    std::unique_ptr<ButtonControl> firstButton_;
    std::unique_ptr<ButtonControl> secondButton_;
    std::unique_ptr<ProgressBarControl> progressBar_;
    String firstLabel_;
    String secondLabel_;
    ResultCallback result_;
};

// The lines of a message: each ended by a run of CR and LF characters, or by the end.
std::vector<StringView> MessageLines(StringView message);

// Runs the box until it has a result.
u8 RunMessageBoxModal(MessageBoxWindow& box);
// The box that waits for its answer now, the innermost one when boxes nest; null while none does.
const MessageBoxWindow* RunningMessageBox();

// NoResult when the box could not be shown. With `keyColumns` the message is a list of keys and what they do.
u8 ShowMessageBoxFromTemplate(const MessageBoxTemplate& box, u8 type, bool keyColumns = false);
// The error when the box could not be shown; `result` is then NoResult.
EFI_STATUS ShowMessageBox(StringView title, StringView message, u8 type, u8* result = nullptr);
// Both texts of our own package; 0xFFFF for none.
EFI_STATUS ShowMessageBoxByIds(StringId title, StringId message, u8 type, u8* result = nullptr);

// A box with a legend under it, a choice among up to four options (type Choice) and keys that end it at once: such
// a key is handed back in `pressedKey` and `result` is not written. Without keys a Plain box ends at the first key.
// Style bit 0x1000 clears the text console first; the low byte chooses the body's colours.
inline constexpr u32 MessageBoxClearsTextScreen = 0x1000;
EFI_STATUS ShowMessageBoxEx(const char16_t* title, const char16_t* message, const char16_t* legend, u32 style, u8 type,
                            const StringId* options, u16 optionCount, const KeyBinding* keys, u16 keyCount, u8* result,
                            KeyBinding* pressedKey);

// A box with a progress bar that the caller holds: Open shows it (`legendOrValue` is its legend), Update sets the
// percent and, when given, a new message, and reads one key into `pressedKey`; Close destroys it.
enum class ProgressBoxAction : u8 {
    Open = 1,
    Update = 2,
    Close = 3,
};
EFI_STATUS ShowProgressBox(u8 action, const char16_t* title, const char16_t* message, usize legendOrValue,
                           usize percent, MessageBoxWindow** box, KeyBinding* pressedKey);

// A box without buttons that closes itself after `seconds` (0: it stays until CloseTimedInfoBox). A second one
// closes the first. The timer that closes it goes to `timer` when given.
EFI_STATUS ShowTimedInfoBox(const char16_t* title, const char16_t* message, usize seconds, EfiEvent* timer);
void CloseTimedInfoBox();
bool TimedInfoBoxShown();

// The text console's shadow screen, which the POST screen keeps: a box that clears the text console, or runs while
// it shows, goes through it. The driver's entry hands it over; without it the console is left alone.
struct TextScreenAccess {
    void (*clear)(u8 attribute);
    void (*flush)();
};
void SetTextScreenAccess(const TextScreenAccess* access);
