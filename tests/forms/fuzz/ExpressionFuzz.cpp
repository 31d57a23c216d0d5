// Expressions as another driver's forms might hold them: the input is the opcodes behind an opening opcode, and
// every question reads a value of the input's, every string id has a text, and rules are found in the input too.
#include <cstring>
#include <vector>

#include "core/forms/Expression.h"
#include "tests/render/images/fuzz/FuzzFirmware.h"

namespace {

class FuzzEnvironment final : public ExpressionEnvironment {
public:
    explicit FuzzEnvironment(Bytes input) : input_(input) {}

    EFI_STATUS GetQuestionValue(QuestionId question, u16, const u8*, ExpressionValue& value) override
    {
        if (question % 5 == 0)
            value = ExpressionValue::String(question);
        else if (question % 5 == 1)
            value = ExpressionValue::Boolean(question & 2);
        else
            value = ExpressionValue::Number(question * 0x9E3779B97F4A7C15ull);
        return EFI_SUCCESS;
    }
    EFI_STATUS SetQuestionValue(QuestionId, u16, const ExpressionValue&) override { return EFI_SUCCESS; }
    std::optional<String> Text(StringId id) override
    {
        if (id == 0 || id % 7 == 0)
            return std::nullopt;
        if (id >= 0x8000 && id - 0x8000 < texts_.size())
            return texts_[id - 0x8000];
        return String(id % 13, static_cast<char16_t>(u'a' + id % 26));
    }
    Result<StringId> NewString(const String& text) override
    {
        if (texts_.size() >= 0x1000)
            return Error(EFI_OUT_OF_RESOURCES);
        texts_.push_back(text);
        return static_cast<StringId>(0x8000 + texts_.size() - 1);
    }
    Result<String> ToLower(StringView text) override { return String(text); }
    Result<String> ToUpper(StringView text) override { return String(text); }
    Result<bool> Match(StringView text, StringView pattern) override { return text == pattern; }
    Result<u16> FindPageByFormSetGuid(const Guid&) override { return u16{3}; }
    std::vector<u16> FindPagesByDevicePath(StringView path) override { return std::vector<u16>(path.size() % 3, 1); }
    std::optional<IfrOp> FindRule(u8 rule, u16) override
    {
        if (rule >= input_.size())
            return std::nullopt;
        auto op = IfrOp::At(input_.subspan(rule));
        return op ? std::optional(*op) : std::nullopt;
    }

private:
    Bytes input_;
    std::vector<String> texts_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, usize size)
{
    AttachFuzzFirmware();
    // A copy of exactly the input's size, so that a read beyond it is caught.
    std::vector<u8> bytes(data, data + size);
    FuzzEnvironment environment(bytes);
    ExpressionEvaluator evaluator(environment);
    const auto opening = IfrOp::At(bytes);
    if (!opening)
        return 0;
    evaluator.Evaluate({.page = 1, .question = 5}, *opening);
    GetConditionTermLength(*opening);
    return 0;
}
