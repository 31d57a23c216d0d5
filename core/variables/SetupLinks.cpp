#include "core/variables/SetupLinks.h"

#include "core/forms/ControlType.h"
#include "core/forms/IfrQuestions.h"
#include "core/variables/VariableCache.h"

namespace {

// What the IFR itself says of a question. Its driver, its checks and its default expression are the callbacks' to
// give once they are installed.
class IfrQuestionServices final : public QuestionServices {
public:
    u16 VarOffset(const SetupControlRecord& control) override { return IfrQuestionVarOffset(control); }
    u16 StorageWidth(const SetupControlRecord& control) override { return IfrQuestionStorageWidth(control); }
    EFI_STATUS CallDriver(const SetupControlRecord&, BrowserAction) override { return EFI_UNSUPPORTED; }
    bool RefusesSubmit() override { return false; }
    void RetrieveAll() override {}
    Result<Buffer> EvaluateDefault(const SetupControlRecord&) override { return Error(EFI_UNSUPPORTED); }
};

constinit IfrQuestionServices ifrQuestions;
constinit SetupScreen* screen = nullptr;
constinit QuestionServices* questions = nullptr;

}  // namespace

u16 IfrQuestionVarOffset(const SetupControlRecord& control)
{
    const auto op = QuestionOpcodeOf(control);
    if (!op || control.variableIndex >= VariableCount())
        return NoQuestionOffset;
    return GetQuestionVarOffset(*op, &VariableRecord(control.variableIndex));
}

// An ordered list stores all of its elements.
u16 IfrQuestionStorageWidth(const SetupControlRecord& control)
{
    const auto op = QuestionOpcodeOf(control);
    if (op && ControlTypeOf(control.controlType) == ControlType::OrderedList)
        return GetQuestionWidth(*op);
    return control.valueWidth;
}

SetupScreen* CurrentSetupScreen()
{
    return screen;
}

void SetSetupScreen(SetupScreen* next)
{
    screen = next;
}

QuestionServices& Questions()
{
    return questions ? *questions : ifrQuestions;
}

void SetQuestionServices(QuestionServices* services)
{
    questions = services;
}
