// Package lists that a test publishes in the hosted HII database as a driver would, each under a GUID of its own.
#pragma once

#include <gtest/gtest.h>
#include <vector>

#include "core/forms/builder/IfrBuilder.h"
#include "core/support/HiiStrings.h"
#include "uefi/HiiDatabase.h"

namespace forms_test {

// Publishes the forms with their strings and adds the handle to `published`. The list's GUID is `first` with the
// count of lists published before it added to its first word.
inline HiiHandle PublishPackageList(const IfrBuilder& ifr, Guid first, std::vector<HiiHandle>& published)
{
    first.data1 += static_cast<u32>(published.size());
    const auto list = ifr.PackageList(first);
    EXPECT_TRUE(list);
    HiiHandle handle = nullptr;
    EXPECT_EQ(Hii().database->NewPackageList(
                  Hii().database, reinterpret_cast<const EfiHiiPackageListHeader*>(list->data()), nullptr, &handle),
              EFI_SUCCESS);
    published.push_back(handle);
    return handle;
}

inline void RemovePackageLists(const std::vector<HiiHandle>& published)
{
    for (HiiHandle handle : published)
        Hii().database->RemovePackageList(Hii().database, handle);
}

}  // namespace forms_test
