// The language button at the bottom of every advanced setup page. It shows the current platform language and opens a
// list of the options of the language question, which the page's frames leave to it; a different choice is stored at
// once, and the screen speaks the new language from the next draw on.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/support/Strings.h"
#include "ui/ControlBase.h"

class ButtonControl;
class FrameObject;
class ListBoxBase;

// Full names, each in its own language, and the short codes that the button shows, of the languages that the
// selector knows.
struct LanguageNamePair {
    StringId fullName;
    StringId shortCode;
};
extern const std::array<LanguageNamePair, 16> LanguageNameTable;

class LanguageSelector : public ControlBase {
public:
    LanguageSelector();
    ~LanguageSelector() override;

    // The question's options, and for each the language of the table whose name it shows.
    EFI_STATUS Initialize(const SetupControlRecord* record) override;
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;
    EFI_STATUS SetFocus(bool on) override;
    EFI_STATUS SetPosition(u16 x, u16 y) override;
    EFI_STATUS SetDimensions(u16 width, u16 height) override;
    EFI_STATUS SetAttributes(u8, u8) override { return EFI_UNSUPPORTED; }

    // Nothing at the user level while a setup password is installed.
    void OpenLanguageList();
    // The option that holds the question's value; a value that no option holds is repaired to the default's option,
    // or to the first.
    u16 FindCurrentLanguageOption();

    struct Option {
        StringId text;
        u64 value;
    };

    HiiHandle hiiHandle = nullptr;
    u16 current = 0;
    bool hasCallback = false;
    QuestionId questionId = 0;
    std::vector<Option> options;
    // The row of the name table whose full name the option shows, or nothing.
    std::vector<std::optional<u16>> nameIds;

    u16 Count() const { return u16(options.size()); }
    ButtonControl* Button() { return button_.get(); }
    ListBoxBase* Popup() { return popup_.get(); }
    const String& Label() const { return label_; }

private:
    void LanguageChosen(std::optional<u16> row);
    // Stores the chosen option, tells its driver, and builds the header anew in the new language. False when that
    // retired the selector.
    bool ApplyLanguage();
    String LabelOf(u16 option) const;
    void CentreLabel();

    std::unique_ptr<ButtonControl> button_;
    std::unique_ptr<ListBoxBase> popup_;
    bool closePopup_ = false;  // The list chose or cancelled from inside its own HandleAction.
    String label_;             // The button keeps a pointer to it.
    u16 fontWidth_ = 0;
    u16 fontHeight_ = 0;
};

// The language frame's set-up: the selector of the language question that the page's frames took out, if one did.
EFI_STATUS AddLanguageSelectorToFrame(FrameObject& frame);
