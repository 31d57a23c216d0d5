// The expressions of the forms that setup shows, evaluated over the merged setup data: questions are found on their
// pages and read from the variable cache, texts come from the package of the form set, and case and patterns follow
// the platform's collation.
#pragma once

#include <vector>

#include "core/forms/Condition.h"
#include "core/forms/Expression.h"

class SetupExpressionEnvironment final : public ExpressionEnvironment {
public:
    EFI_STATUS GetQuestionValue(QuestionId question, u16 page, const u8* check, ExpressionValue& value) override;
    EFI_STATUS SetQuestionValue(QuestionId question, u16 page, const ExpressionValue& value) override;
    std::optional<String> Text(StringId id) override;
    Result<StringId> NewString(const String& text) override;
    Result<String> ToLower(StringView text) override;
    Result<String> ToUpper(StringView text) override;
    Result<bool> Match(StringView text, StringView pattern) override;
    Result<u16> FindPageByFormSetGuid(const Guid& formSet) override;
    std::vector<u16> FindPagesByDevicePath(StringView devicePath) override;
    std::optional<IfrOp> FindRule(u8 rule, u16 page) override;
    void UseContext(const ExpressionContext& context) override { package_ = context.package; }

    // Package lists come and go: the texts made for them are forgotten.
    void ForgetTexts() { made_.clear(); }

private:
    Result<ExpressionValue> ValueOf(const SetupControlRecord& record, const SetupControlRecord* owner);
    Result<StringId> TextId(HiiHandle package, const String& text);

    HiiHandle package_ = nullptr;
    // The texts that evaluations made, by package, so that evaluating a condition again adds no string.
    struct MadeText {
        HiiHandle package;
        String text;
        StringId id;
    };
    std::vector<MadeText> made_;
};

SetupExpressionEnvironment& SetupExpressions();
// The engine's one evaluator, over the setup data.
ExpressionEvaluator& SetupEvaluator();

// The device path of the driver that published a package list, as text; nothing when it has none.
std::optional<String> GetDriverDevicePathText(HiiHandle package);

// The page of a form of a form set; EFI_INVALID_PARAMETER when no page shows it.
Result<u16> FindPageByFormSet(const Guid& formSet, FormId form);
// Sets where a REF that names another form set, a device or a stored reference leads; a plain REF's page is the
// parser's to set. The page that a reference leads into another form set takes the referring page as its parent.
EFI_STATUS ResolveRefTarget(u16 referring, SetupControlRecord& control);

// The values that a question on a page of a FORM_MAP maps: each READ in its scope gives the question its value, and
// each WRITE and default expression is evaluated, on every evaluation of its conditions.
void MapFormValues(const SetupControlRecord& control);

// The state of one option of a question under the chain of conditions that starts at `condition`.
ConditionState EvaluateOptionCondition(const SetupControlRecord& control, const IfrOp& condition, const IfrOp& option);

// A control's state at the access level of whoever is at the keyboard, passed through the filter when one is set.
ConditionState EvaluateControlCondition(const SetupControlRecord& control);
// The last word on a control's state, from a feature beside the forms: the favourites hide unmarked questions on
// their page.
using ControlStateFilter = ConditionState (*)(ConditionState state, const SetupControlRecord& control);
void SetControlStateFilter(ControlStateFilter filter);
