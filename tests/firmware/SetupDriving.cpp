// How a test drives the setup screen as its user would: into setup at POST, then to a question and one of its
// options by the keys that a person presses.
#include "core/forms/ExpressionData.h"
#include "core/forms/IfrQuestions.h"
#include "core/support/HiiStrings.h"
#include "core/support/PostState.h"
#include "easymode/EasyModePage.h"
#include "tests/firmware/Machine.h"
#include "tests/firmware/Misuse.h"
#include "ui/ApplicationObject.h"
#include "ui/FrameObject.h"
#include "ui/PageObject.h"

namespace hosted {

namespace {

bool InSetup()
{
    return Post().state == PostState::InSetup && Application();
}

std::u16string PromptOf(const ControlBase& control)
{
    return LoadHiiString(control.record.package, static_cast<StringId>(control.record.prompt));
}

struct Found {
    u32 page;
    u32 index;
};

std::optional<Found> FindQuestion(std::u16string_view prompt)
{
    ApplicationObject* application = Application();
    for (u32 page = 0; application && page < application->PageCount(); ++page) {
        PageObject* object = application->Page(page);
        FrameObject* frame = object ? object->FrameOfType(FrameType::ControlList) : nullptr;
        // A question that its page hides is not there for the user, as an unmarked favourite on their page.
        for (u32 index = 0; frame && index < frame->Count(); ++index)
            if (const ControlBase* control = frame->Control(index);
                control && PromptOf(*control) == prompt &&
                EvaluateControlCondition(control->record) != ConditionState::Suppressed)
                return Found{page, index};
    }
    return std::nullopt;
}

FrameObject* ShownControlList()
{
    ApplicationObject* application = Application();
    PageObject* page = application ? application->CurrentPage() : nullptr;
    return page ? page->FrameOfType(FrameType::ControlList) : nullptr;
}

}  // namespace

Machine& Machine::EnterSetup()
{
    Boot();
    // DEL at POST asks for setup; a boot that is in setup already needs no key.
    for (int tries = 0; tries < 10 && Running() && !InSetup(); ++tries) {
        if (Post().state <= PostState::WaitingForKeys)
            Press(keys::Delete);
        RunUntil(InSetup, std::chrono::seconds(1));
    }
    if (!InSetup())
        ReportMisuse("Machine::EnterSetup", "setup did not come up");
    return *this;
}

Machine& Machine::EnterAdvancedSetup()
{
    return EnterSetup().LeaveEasyMode();
}

Machine& Machine::LeaveEasyMode()
{
    if (EasyPage()) {
        Press(keys::F6);
        RunUntil([] { return !EasyPage(); }, std::chrono::seconds(1));
    }
    return *this;
}

namespace {

// To the question's page, as its tab or its parent's entry would lead there, and the focus down to it.
FrameObject* FocusQuestion(Machine& machine, std::u16string_view prompt)
{
    // The questions are on the advanced pages.
    machine.LeaveEasyMode();
    const std::optional<Found> found = FindQuestion(prompt);
    if (!found) {
        ReportMisuse("Machine", "no page of setup holds the question " + UnicodeToAscii(prompt));
        return nullptr;
    }
    machine.Run([page = found->page] {
        Application()->currentPage = page;
        Application()->rebuildPage = true;
    });
    machine.Advance(std::chrono::milliseconds(200));
    FrameObject* frame = ShownControlList();
    const auto focusedOn = [&] {
        return frame && frame->FocusedControl() && PromptOf(*frame->FocusedControl()) == prompt;
    };
    for (u32 step = 0; frame && step < frame->Count() && !focusedOn(); ++step) {
        machine.Press(frame->focused > found->index ? keys::Up : keys::Down);
        frame = ShownControlList();
    }
    if (!focusedOn()) {
        ReportMisuse("Machine", "the focus does not reach " + UnicodeToAscii(prompt));
        return nullptr;
    }
    return frame;
}

}  // namespace

bool Machine::Offers(std::u16string_view prompt)
{
    return FindQuestion(prompt).has_value();
}

Machine& Machine::Select(std::u16string_view prompt)
{
    if (FocusQuestion(*this, prompt))
        Press(keys::Enter);
    return *this;
}

Machine& Machine::Choose(std::u16string_view prompt, std::u16string_view option)
{
    FrameObject* frame = FocusQuestion(*this, prompt);
    if (!frame)
        return *this;
    const Result<OneOfOptions> options = GetOneOfOptions(frame->FocusedControl()->record);
    std::optional<usize> wanted;
    for (usize index = 0; options && index < options->texts.size(); ++index)
        if (LoadHiiString(options->package, options->texts[index]) == option)
            wanted = index;
    if (!wanted) {
        ReportMisuse("Machine::Choose", UnicodeToAscii(prompt) + " has no option " + UnicodeToAscii(option));
        return *this;
    }
    // The list opens on the current value; from its top the wanted option is that many rows down.
    Press(keys::Enter);
    for (usize row = 0; row < options->texts.size(); ++row)
        Press(keys::Up);
    for (usize row = 0; row < *wanted; ++row)
        Press(keys::Down);
    Press(keys::Enter);
    return *this;
}

}  // namespace hosted
