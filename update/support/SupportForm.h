// The support form ("UEFI Norvo Service"), a tool window over the setup screen: contact details, language, operating
// system and subject in a grid of fields, one attached file, the issue chosen from a list of categories, a free
// description, and Submit and Cancel. Submit checks the fields and sends the request (SupportRequest.h); Cancel keeps
// the contact details for the next time. Other drivers open it through SupportRequestToolProtocol.
#pragma once

#include <array>
#include <memory>

#include "render/Layer.h"
#include "render/Pixels.h"
#include "ui/dialogs/ToolWindow.h"
#include "update/support/SupportFormInput.h"
#include "update/support/SupportFormLayout.h"
#include "update/support/SupportRequest.h"

class ButtonControl;
class ScrollBarControl;
struct ScrollReport;

class SupportRequestForm : public PopupWindow {
public:
    SupportRequestForm();
    ~SupportRequestForm() override;

    using PopupWindow::Initialize;
    // The layout of the screen, the title and the fields; the stored contact details come with the first Draw.
    EFI_STATUS Initialize();
    EFI_STATUS Draw() override;
    // EFI_ABORTED closes the form: Esc, the close button, Cancel, or a request that went out.
    EFI_STATUS HandleAction(ActionObject& action) override;

    // What the form holds, as the user typed it.
    const SupportRequest& Request();
    SupportTextField& Field(SupportField field) { return fields_[static_cast<usize>(field)]; }
    DescriptionEditor& Description() { return description_; }
    SupportFocus Focus() const { return focus_; }
    bool IssueListOpen() const { return issueListOpen_; }
    u16 LanguageIndex() const { return languageIndex_; }
    const String& IssueLabel() const { return issueLabel_; }
    const String& AttachmentLine() const { return attachLine_; }
    bool FileAttached() const { return request_.attachment.has_value(); }
    // The scroll bars shown: the description's while its lines outnumber its rows, the issue list's while it is open.
    const ScrollBarControl* DescriptionScrollBar() const { return descriptionBar_.get(); }
    const ScrollBarControl* IssueScrollBar() const { return issueBar_.get(); }
    const SupportFormLayout& Layout() const { return *layout_; }
    // Where the pieces stand on the screen.
    Rect FrameRect() const;
    Rect FieldBox(usize field) const;
    Rect DescriptionBox() const;
    Rect IssueButtonRect() const;
    Rect IssuePanelRect() const;
    Rect PrivacyLineRect() const;
    i32 IssueLinesTop() const;
    i32 IssueLinesFit() const;
    i32 IssueTextWidth() const;

    // The actions of the buttons, as a click or Enter on them runs them.
    void Submit();
    void CancelRequest();
    void AttachFile();
    void DeleteAttachment();
    void OpenLanguagePicker();
    void OpenIssueList();

private:
    // The stored contact details, through the form browser's copy while setup runs.
    void LoadStoredContacts();
    void ShowLanguage();
    void MoveFocus(SupportFocus to, bool byKeyboard);
    void SetIssue(usize row);
    bool CloseRequested() const { return closeRequested_; }

    EFI_STATUS HandleIssueAction(ActionObject& action, ActionCode code);
    EFI_STATUS HandleIssueListKey(ActionCode code);
    EFI_STATUS HandleControls(ActionObject& action, ActionCode code);
    EFI_STATUS HandleKey(ActionObject& action, ActionCode code);
    EFI_STATUS HandlePointer(ActionObject& action, ActionCode code);
    void ScrollIssueListTo(usize row);
    void MoveIssueHighlight(int direction);

    EFI_STATUS CreateButtons();
    EFI_STATUS ShowAttachTitle();
    // The description's and the issue list's scroll bars: made while their lines outnumber the rows, gone after.
    EFI_STATUS PlaceScrollBars();
    EFI_STATUS DrawScrollBars();
    void ScrollDescription(const ScrollReport& report);
    void ScrollIssueList(const ScrollReport& report);
    // The first row from which the issue list's last page is full.
    usize LastFirstIssueRow() const;
    EFI_STATUS BuildStaticFrame();
    void PaintFrame();
    void PaintFieldTexts(Surface frame);
    void PaintDescription(Surface frame);
    void PaintFocus(Surface frame);
    void PaintIssueList(Surface frame);
    void PaintIssueButtonFaces();
    EFI_STATUS DrawPrivacyNote();
    void UpdateButtonStates();
    void WrapDescription();
    usize DescriptionRows() const;
    i32 DescriptionTextWidth() const;
    i32 FieldTextWidth(usize field) const;

    const SupportFormLayout* layout_ = nullptr;
    std::array<SupportTextField, SupportFieldCount> fields_;
    DescriptionEditor description_;
    SupportRequest request_;  // The issue and the attachment; the fields and the description are above.
    RequestMailItemRecord record_{};
    SupportFocus focus_ = SupportFocus::Name;
    u16 languageIndex_ = 0;
    String issueLabel_;
    String attachLine_;
    usize issueStep_ = 0;  // The row that Up and Down on the issue button stepped to.
    bool issueListOpen_ = false;
    usize issueFirstRow_ = 0;
    usize issueHighlight_ = 0;  // A row.
    std::vector<usize> issueShownRows_;
    bool privacyHover_ = false;
    bool closeRequested_ = false;
    bool built_ = false;
    bool dirty_ = true;

    std::array<String, SupportFieldCount> labels_;
    String submitLabel_;
    String cancelLabel_;
    PixelImage static_;
    std::unique_ptr<Layer> frame_;
    std::unique_ptr<Layer> note_;
    std::unique_ptr<Layer> noteBox_;
    std::unique_ptr<ButtonControl> submit_;
    std::unique_ptr<ButtonControl> cancel_;
    std::unique_ptr<ButtonControl> attach_;
    std::unique_ptr<ButtonControl> delete_;
    std::unique_ptr<ButtonControl> issueButton_;
    std::unique_ptr<ButtonControl> languageButton_;
    std::array<LoadedImage, 2> issueArrows_;  // On the issue button's face, then on its focused face.
    LoadedImage issueMarker_;                 // Beside the highlighted issue of the open list.
    std::unique_ptr<Layer> attachTitle_;
    std::unique_ptr<ScrollBarControl> descriptionBar_;
    std::unique_ptr<ScrollBarControl> issueBar_;  // "Attach file." over the title while the file dialog is open.
};

// The form, run modally over the graphical screen that is open; EFI_SUCCESS when it closed, EFI_NOT_READY without
// a screen.
EFI_STATUS EFIAPI RunSupportForm();
// For the hook point before the first user interface: installs the form's protocol unless a driver has.
EFI_STATUS InstallSupportRequestTool();
