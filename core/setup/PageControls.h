// A page's control list as the screen shows it. Most controls come one by one from their records; a special control,
// whose condition tests a variable of the special-control list, either carries a built-in action (boot an option, an
// exit action, a launch, a driver's notification, a legacy group, driver health) or is a template that stands for a
// whole list: one control per boot option, driver option, legacy device, language or form set of another driver.
#pragma once

#include "core/support/Strings.h"
#include "core/variables/SetupData.h"

class ControlBase;
class FrameObject;
class PageObject;

// The page of the current lists. EFI_NOT_READY without a page list, EFI_INVALID_PARAMETER past its end.
Result<SetupPageRecord*> GetPageRecord(u32 pageIndex);
bool IsModalPage(u32 pageIndex);
// The control of the current page's control list with that type, package and question.
ControlBase* FindPageControl(u16 controlType, HiiHandle package, QuestionId question);
// Whether the focused control of any frame of the page is marked.
bool PageHasMarkedControl(const PageObject& page);

// Asks setup to open on the first page of a form set of that class and subclass with that form; nothing when no page
// matches.
void JumpToPage(u16 formSetClass, u16 subclass, u16 formId);

// Rebuilds the control list of a page that holds special controls, expanding the templates; the focus and scroll
// position stay when the list keeps its length.
void BuildPageControls(u32 pageIndex);
// Adds one control in the frame's colours; the first that takes the focus gets it while `focusPending` is set.
EFI_STATUS AddPageControl(FrameObject& frame, const SetupControlRecord& record, bool& focusPending);

// A template's prompt with an entry's number in place of its first number conversion. The text is another driver's,
// so it is never handed to a formatter: only that one conversion is replaced, and "%%" stands for '%'.
String NumberedPrompt(StringView prompt, u32 number);

// The name of a boot or driver option as a string of the package list.
StringId GetBootOptionStringId(HiiHandle package, u32 optionIndex);
StringId GetDriverOptionStringId(HiiHandle package, u32 optionIndex);

// The texts that a special REF control takes from what it stands for.
void UpdateSpecialControlText(ControlBase& control);
// What selecting a special REF control does; true when that was all it does.
bool HandleSpecialControlAction(ControlBase& control);

// The copies of expanded templates that no control refers to any more are freed; the setup loop calls this where no
// control is on the stack.
void ReleaseExpandedCopies();
// Setup ends: every copy goes. The strings that the lists made stay with their package lists, for the next entry.
void FreeExpandedCopies();
// At a new load of the image: the copies of an earlier load are dropped with its memory.
void ForgetExpandedCopies();
