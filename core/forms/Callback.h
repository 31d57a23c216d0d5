// The calls into the drivers that own forms: every question's HII Config Access callback goes through here, with the
// question's value as the browser holds it, and what the driver answers becomes the question's value. A driver may
// replace its forms during its callback, so across the call only ids and copies are held, never records.
#pragma once

#include <functional>

#include "core/support/Pool.h"
#include "core/support/Strings.h"
#include "core/variables/SetupDataRecords.h"
#include "uefi/HiiConfigAccess.h"

// What the engine asks a question's driver for. A change sends CHANGING, then CHANGED.
enum class QuestionCallback : u32 {
    Change = 1,
    Retrieve = 2,
    FormOpen = 3,
    FormClose = 4,
    DefaultStandard = 0x1000,
    DefaultManufacturing = 0x1001,
};

// What a control hands over for the next callback of its question.
struct CallbackHandOver {
    Buffer snapshot;         // The value from before the edit: the cache holds it while the driver decides.
    String pendingPassword;  // The text that a password control passes as the value.
    u16 orderedListEntries = 0;
    bool formDiscarded = false;  // The driver's action request reloaded the form: its value is not written back.
};

CallbackHandOver& QuestionHandOver();

// Takes the value of a control with a callback before the user edits it; a null control only forgets the last one.
void SnapshotControlValue(const SetupControlRecord* control);

// Calls the Config Access callback of the driver that published `package`, then carries out what it asked of the
// browser.
EFI_STATUS CallConfigAccessCallback(HiiHandle package, QuestionId question, IfrValueType type, EfiIfrTypeValue* value,
                                    BrowserAction action);

// `numericType` is the value type of a NUMERIC question.
EFI_STATUS RunQuestionCallback(const SetupControlRecord& control, QuestionId question, IfrValueType numericType,
                               QuestionCallback action);
// Every question with a callback on every page, in page order.
void RunAllQuestionCallbacks(QuestionCallback action);
// Calls `visit` with each control that calls its driver, on the pages there were when the walk began: by position,
// looked up anew before each visit, since a driver's callback may replace the forms being walked. The pages that its
// updates bring are not walked: a driver that updates its forms at each call would keep the walk going.
void ForEachDriverQuestion(const std::function<void(SetupControlRecord& control)>& visit);

// What carries out a driver's browser action request; the browser actions install it.
using ActionRequestHandler = EFI_STATUS (*)(BrowserActionRequest request);
void SetActionRequestHandler(ActionRequestHandler handle);
