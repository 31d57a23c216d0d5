// The variable stores of one forms package while it is parsed: each store becomes a variable record, or takes over
// the one that an earlier parse or the compiled setup data left, and every question is bound to its variable.
#pragma once

#include <vector>

#include "core/forms/FormLists.h"
#include "core/forms/IfrWalk.h"

class VarStores {
public:
    VarStores(FormLists& lists, HiiHandle package) : lists_(lists), package_(package) {}

    // VARSTORE, VARSTORE_NAME_VALUE and VARSTORE_EFI. A store that cannot be read or stored is left out.
    EFI_STATUS Parse(const IfrOp& op);

    // The variable of a question of the store `varStoreId`; EFI_NOT_FOUND when the store is not bound. Each question of
    // a name/value store gets a variable of its own, named by the question.
    Result<u32> Bind(u16 varStoreId, const IfrOp& question);

    // The cache-only variable of a question of the form set that names no store.
    Result<u32> QuestionValue(const Guid& formSet, QuestionId question, u16 width);

private:
    struct Binding {
        u32 varStoreId;
        u32 index;
    };

    Result<u32> BindNameValue(u32 index, const IfrOp& question);

    FormLists& lists_;
    HiiHandle package_;
    std::vector<Binding> bindings_;
};
