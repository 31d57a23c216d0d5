// The modal confirmation of the board tools and the firmware update: a framed window over a background picture, with
// an optional centred heading above the label "Update Item(s) :" and two separator lines, a long text wrapped into a
// window of lines that scrolls when it does not fit, and one or two buttons. The second button, Cancel or No, is the
// one preselected, so that Enter right away changes nothing.
#pragma once

#include <memory>

#include "core/support/Strings.h"
#include "ui/dialogs/Window.h"
#include "ui/widgets/ScrollBar.h"

enum class UpdateButtonSet : u8 {
    None = 0,
    Ok = 1,
    OkCancel = 2,
    YesNo = 3,
    UpdateCancel = 4,
};

class UpdateDialog : public WindowBase {
public:
    static Result<std::unique_ptr<UpdateDialog>> Create();
    UpdateDialog() = default;
    ~UpdateDialog() override;

    // Sizes and centres the dialog around its picture and wraps the text; set the fields below first.
    EFI_STATUS Initialize(const SetupControlRecord* record) override;
    EFI_STATUS Draw() override;
    // EFI_ABORTED when a button, Enter or Esc ends the dialog; `result` tells which.
    EFI_STATUS HandleAction(ActionObject& action) override;
    // The dialog places itself.
    EFI_STATUS SetFocus(bool) override { return EFI_UNSUPPORTED; }
    EFI_STATUS SetPosition(u16, u16) override { return EFI_UNSUPPORTED; }
    EFI_STATUS SetDimensions(u16, u16) override { return EFI_UNSUPPORTED; }

    // The lines of the text as the dialog wraps it.
    std::vector<String> WrappedLines() const;
    bool ScrollNeeded() const { return scrollNeeded_; }
    ScrollBarControl* ScrollBar() { return scrollBar_.get(); }
    ButtonControl* FirstButton() { return first_.get(); }
    ButtonControl* SecondButton() { return second_.get(); }
    bool SecondSelected() const { return secondSelected_; }

    String text;
    String heading;        // Empty for none.
    usize wrapIndent = 0;  // Blanks before each continuation line; 0 wraps plainly.
    UpdateButtonSet buttonSet = UpdateButtonSet::OkCancel;
    u16 fontWidth = 16;
    u16 fontHeight = 16;
    u16 firstLine = 0;
    u16 lastLine = 0;
    u16 columns = 0;
    u16 visibleLines = 0;
    u16 lineCount = 0;
    u16 result = 0;  // 1 for the first button.
    bool done = false;

private:
    // Keeps the window of lines inside the text.
    void ClampLines();
    void LineUp();
    void LineDown();
    void OnScroll(const ScrollReport& report);
    EFI_STATUS CreateButtons();
    EFI_STATUS DrawButtons();
    void Select(bool second);

    bool scrollNeeded_ = false;
    bool secondSelected_ = true;
    bool firstDrawn_ = false;
    std::unique_ptr<Layer> layer_;
    std::unique_ptr<ButtonControl> first_;
    std::unique_ptr<ButtonControl> second_;
    std::unique_ptr<ScrollBarControl> scrollBar_;
    String firstLabel_;
    String secondLabel_;
};

// Runs the dialog in its own modal loop, with the setup header kept drawn under it while setup runs. `result` is 1
// for the first button and 0 for the second or Esc. A text of null is EFI_UNSUPPORTED; a dialog that cannot be
// shown reports its error and leaves `result` as it was.
EFI_STATUS RunUpdateDialog(StringView title, const char16_t* text, const char16_t* heading, u16& result,
                           usize wrapIndent, UpdateButtonSet buttons);
