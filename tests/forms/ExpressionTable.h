// Questions and texts of a form set as a table, for evaluating expressions without a setup around them.
#pragma once

#include <map>
#include <vector>

#include "core/forms/Expression.h"

// Tests fill the maps directly, run an evaluator on the table and then read back from the logs
// what it asked for.
class ExpressionTable final : public ExpressionEnvironment {
public:
    static constexpr u16 Page = 1;

    struct Question {
        u16 page;
        ExpressionValue value;
    };

    // One id may have entries for several pages.
    std::map<QuestionId, std::vector<Question>> questions;
    std::map<StringId, String> texts;
    std::map<String, std::vector<u16>> devicePages;
    std::map<u8, std::vector<u8>> rules;
    usize ruleLookups = 0;
    std::vector<const u8*> checks;  // Of every question read.

    StringId Id(const String& text)
    {
        for (const auto& [id, each] : texts)
            if (each == text)
                return id;
        // Equal texts share an id. New ones count up from 100: the first gets 100, the second 101.
        // Texts must not be removed, or a number could be given out twice.
        const auto id = static_cast<StringId>(100 + texts.size());
        texts[id] = text;
        return id;
    }

    EFI_STATUS GetQuestionValue(QuestionId question, u16 page, const u8* check, ExpressionValue& value) override
    {
        checks.push_back(check);
        for (const Question& each : questions[question])
            if (each.page == page) {
                value = each.value;
                return EFI_SUCCESS;
            }
        // A question without an entry for this page still succeeds and leaves `value` as the
        // caller set it.
        return EFI_SUCCESS;
    }
    EFI_STATUS SetQuestionValue(QuestionId, u16, const ExpressionValue&) override { return EFI_SUCCESS; }
    std::optional<String> Text(StringId id) override
    {
        const auto found = texts.find(id);
        return found == texts.end() ? std::nullopt : std::optional(found->second);
    }
    Result<StringId> NewString(const String& text) override { return Id(text); }
    Result<String> ToLower(StringView text) override
    {
        String lower(text);
        for (char16_t& c : lower)
            c = ::ToLower(c);
        return lower;
    }
    Result<String> ToUpper(StringView text) override
    {
        String upper(text);
        for (char16_t& c : upper)
            c = ::ToUpper(c);
        return upper;
    }
    Result<bool> Match(StringView text, StringView pattern) override { return pattern == u"*" || text == pattern; }
    Result<u16> FindPageByFormSetGuid(const Guid&) override { return Error(EFI_INVALID_PARAMETER); }
    // A path without an entry gives an empty list.
    std::vector<u16> FindPagesByDevicePath(StringView path) override { return devicePages[String(path)]; }
    std::optional<IfrOp> FindRule(u8 rule, u16) override
    {
        // Counted before the search, so failed lookups count as well. A test uses the number to
        // bound runaway rules.
        ++ruleLookups;
        const auto found = rules.find(rule);
        if (found == rules.end())
            return std::nullopt;
        // The opcode is read from the stored bytes, so the rule must stay in the map while it is
        // evaluated.
        auto op = IfrOp::At(found->second);
        return op ? std::optional(*op) : std::nullopt;
    }
};
