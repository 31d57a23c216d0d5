// What the variables and the saving ask of the layers around them: the screen, which asks the user and redraws, and
// the questions' drivers and checks. Those install their side when they start; until they do, nothing is asked, no
// driver is called and no form refuses a save, while a question's place in its variable is read from its IFR.
#pragma once

#include <optional>

#include "core/support/Pool.h"
#include "core/variables/SetupDataRecords.h"
#include "uefi/HiiConfigAccess.h"

// A message box of ours or of a driver's package: its title and text.
struct MessageBoxTemplate {
    StringId title;
    HiiHandle package;  // All ones for our own strings.
    StringId message;
};

inline HiiHandle OwnPackage()
{
    return reinterpret_cast<HiiHandle>(~usize{0});
}

class SetupScreen {
public:
    // Asks Yes or No; true for Yes.
    virtual bool Confirm(const MessageBoxTemplate& box) = 0;
    // Tells the user of something that went wrong, in a text of our own.
    virtual void Report(StringId message) = 0;
    // Every value may have changed: draw everything again, and take the mark off the focused control.
    virtual void RefreshAll() = 0;
    virtual void Quit() = 0;
    // A driver asked to leave its form: the page that led to the current one becomes current.
    virtual void GoToParentPage() {}
    // A package list's forms were parsed anew while setup runs: the pages of that list and the placeholders are
    // built again. The cache already holds the new variables and the pages' defaults.
    virtual void PackageListChanged(HiiHandle /*package*/) {}
    // The index of the page on screen, whose own checks must hold before a save; none while no page is shown.
    virtual std::optional<u32> ShownPage() const { return std::nullopt; }
    // Another driver changed the values of a page's questions: the page is drawn again when it is on screen. It only
    // sets a flag for the loop, so an event's notification may call it.
    virtual void PageValuesChanged(u32 /*page*/) {}

protected:
    ~SetupScreen() = default;
};

inline constexpr u16 NoQuestionOffset = 0xFFFF;

// Where a question's value lies in its variable and how many bytes it takes there, as its IFR says.
u16 IfrQuestionVarOffset(const SetupControlRecord& control);
u16 IfrQuestionStorageWidth(const SetupControlRecord& control);

class QuestionServices {
public:
    // Where the question's value lies in its variable, and how many bytes it takes there.
    virtual u16 VarOffset(const SetupControlRecord& control) = 0;
    virtual u16 StorageWidth(const SetupControlRecord& control) = 0;
    // Calls the question's driver; EFI_UNSUPPORTED when it has none.
    virtual EFI_STATUS CallDriver(const SetupControlRecord& control, BrowserAction action) = 0;
    // A NO_SUBMIT_IF that holds on any page, or an INCONSISTENT_IF of the current one; its message is shown.
    virtual bool RefusesSubmit() = 0;
    // Asks every question that has a driver for its value again.
    virtual void RetrieveAll() = 0;
    // The value of a question's DEFAULT expression, in its width.
    virtual Result<Buffer> EvaluateDefault(const SetupControlRecord& control) = 0;

protected:
    ~QuestionServices() = default;
};

// Null until the screen starts.
SetupScreen* CurrentSetupScreen();
void SetSetupScreen(SetupScreen* screen);
// Never null.
QuestionServices& Questions();
void SetQuestionServices(QuestionServices* services);
