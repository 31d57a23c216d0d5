// Committing or reloading the questions of one page, and of every page that it leads to, without touching the rest
// of the setup variables: what a driver asks for when it submits or discards only its form.
#pragma once

#include <vector>

#include "core/variables/SetupData.h"

// The control record at a position of a page. EFI_NOT_READY without setup data, EFI_NOT_FOUND for a page without a
// package list, EFI_INVALID_PARAMETER for a position past its controls.
Result<SetupControlRecord*> GetPageControl(u32 page, u32 index);
Result<u32> GetPageControlCount(u32 page);

// The pages that one form-level request has walked, so that pages that lead to each other are walked once.
class VisitedPages {
public:
    bool Contains(u32 page) const;
    void Add(u32 page);
    void Clear() { pages_.clear(); }

private:
    std::vector<u32> pages_;
};

VisitedPages& VisitedFormPages();

// Writes the current values of the page's questions, and of the pages below it, to storage.
EFI_STATUS SaveFormValues(u32 page);
// Takes the stored values of the same questions back into the current values; nothing is written.
EFI_STATUS ReloadFormValues(u32 page);
