// The checks that stand beside questions: an INCONSISTENT_IF keeps the user from leaving a page or saving while its
// question's value is wrong, and a NO_SUBMIT_IF anywhere keeps setup from saving. Each tells the user why.
#pragma once

#include "core/support/Pool.h"
#include "core/variables/SetupDataRecords.h"

// Whether an INCONSISTENT_IF of the page holds; its message has been shown when it does.
bool CheckInconsistentIf(u32 page);
// Whether a NO_SUBMIT_IF holds on any page; its message has been shown when it does.
bool CheckNoSubmitIf();

// Writes the page's defaults of a default store: the extra defaults of that store and the values of the default
// expressions. The status of the last write.
EFI_STATUS ApplyDefaultStoreToPage(const SetupControlRecord& control, u16 defaultId);
// The value of the question's DEFAULT expression, in the width that the control stores.
Result<Buffer> EvaluateDefaultValue(const SetupControlRecord& control);

// Gives the variables and the saving the questions' drivers, checks and default expressions.
void InstallQuestionCallbacks();
