// Turns the IFR forms of one HII package list into the engine's records: a page for each form, a control for each
// question, statement or check, a variable for each store and an entry for each form set, appended to the open form
// lists. Every question is bound to its variable and keeps its defaults, and each form set gets an entry on the root
// page, so that it can be reached from the top.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/forms/ControlType.h"
#include "core/forms/FormLists.h"
#include "core/forms/IfrWalk.h"
#include "core/support/Event.h"

// Whether a form set belongs in setup: its first class GUID is the platform setup's or driver health's.
bool IsSetupFormSet(const IfrOp& formSet);

// A CHECKBOX is shown as the checkbox variant when its scope holds the variant's GUID opcode.
ControlType CheckboxControlType(const IfrOp& checkbox);

// What the engine around a parse decides.
struct FormParseSettings {
    // The form sets of the compiled setup data, whose pages are not adjusted as other drivers' are.
    std::span<const Guid> compiledFormSets;
    // While SendForm shows a list of handles; with the form set that it named, if it named one.
    bool sendForm = false;
    std::optional<Guid> sendFormSet;
    // The page that setup last showed, under which a form set of another driver hangs.
    u16 currentPage = 0;
};

// The events of the questions whose values another driver refreshes by signalling a group. Each keeps a copy of its
// control's head, so that it stays valid when the forms are loaded again.
class QuestionRefreshTable {
public:
    EFI_STATUS Register(const SetupControlRecord& control, const Guid& group);
    // Closes the event of a control whose forms are going away.
    void Close(const SetupControlRecord& control);
    usize Size() const { return entries_.size(); }
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        std::unique_ptr<SetupControlRecord> control;
        Event event;
    };
    std::vector<Entry> entries_;
};

// What a signal of a question's group does: the question's value is read again, and its driver told.
void RefreshEventNotify(const SetupControlRecord& control);

QuestionRefreshTable& QuestionRefreshEvents();

class VarStores;

class FormParser {
public:
    FormParser(FormLists& lists, const FormParseSettings& settings);
    ~FormParser();

    // Parses one forms package, its header included. The bytes must outlive the records, which point into them.
    // EFI_ABORTED when a form set was refused or its top page is not ours to show; EFI_UNSUPPORTED when the package
    // holds no forms; EFI_INVALID_PARAMETER for a FORM_MAP without a method; EFI_COMPROMISED_DATA for opcodes that
    // end early.
    EFI_STATUS ParseFormPackage(Bytes package, HiiHandle handle);

    // The form-id map of the form set being parsed: each form's page and parent page.
    const std::vector<FormIdRow>& FormIds() const { return formIds_; }
    EFI_STATUS BuildFormIdMap(const IfrOp& formSet, u16 firstPage);
    u16 LookupFormPage(FormId form) const;

private:
    struct Defaults;
    struct ExtraDefault;
    class Body;

    EFI_STATUS ParsePage(const IfrOp& form, usize& consumed);
    EFI_STATUS AddRootEntry();
    bool IsCompiledFormSet(const Guid& guid) const;
    std::optional<usize> FormRowOf(FormId form) const;
    void AddFormRow(const FormIdRow& row);
    void ClearFormIdMap();
    void BreakParentLoops(u16 pageCount);

    FormLists& lists_;
    const FormParseSettings& settings_;
    HiiHandle package_ = nullptr;
    Bytes packageBytes_;
    std::unique_ptr<VarStores> stores_;
    std::vector<FormIdRow> formIds_;
    // The rows of the map by form id, sorted, for the lookups of a form set with many forms.
    std::vector<std::pair<FormId, u32>> rowsByFormId_;
    EFI_STATUS result_ = EFI_SUCCESS;

    // The form set being parsed.
    Guid formSet_{};
    StringId formSetTitle_ = 0;
    u16 formSetClass_ = 0;
    u16 subclass_ = 0;
    // The outermost condition met outside any form, which governs every record of the forms inside it.
    const u8* formSetCondition_ = nullptr;
    bool conditionFree_ = true;
};
