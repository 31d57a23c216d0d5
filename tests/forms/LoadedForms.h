// A machine whose HII database holds the forms of drivers that the test writes with the builder, for the tests of
// loading the forms and of the changes that drivers make to them while setup runs.
#pragma once

#include <gtest/gtest.h>
#include <vector>

#include "core/forms/Loading.h"
#include "core/forms/builder/IfrBuilder.h"
#include "core/support/HiiStrings.h"
#include "core/variables/SetupData.h"
#include "tests/firmware/Machine.h"
#include "tests/forms/PublishedLists.h"
#include "uefi/HiiDatabase.h"

namespace forms_test {

// A driver's form set with one page and a second behind a reference, titled `title`.
inline IfrBuilder DriverForms(const Guid& formSet, std::u16string_view title, bool setup = true, u16 firstForm = 1)
{
    IfrBuilder ifr;
    IfrFormSetInfo info{.guid = formSet, .title = IfrText(title), .help = u"A driver's settings"};
    if (!setup)
        info.classGuids = {"1B0A5E6C-7D8F-4A2B-9C3D-4E5F6A7B8C9D"_guid};
    ifr.FormSet(info, [&] {
        ifr.VarStore(1, formSet, "Config", 8);
        ifr.Form(firstForm, IfrText(title), [&] {
            ifr.Checkbox({.prompt = u"Enable", .help = u"Turns it on.", .id = 0x10, .varStore = 1, .offset = 0});
            ifr.Ref({.prompt = u"More", .id = 0x11}, static_cast<FormId>(firstForm + 1));
        });
        ifr.Form(static_cast<FormId>(firstForm + 1), u"More", [&] { ifr.Text(u"Version", u"Of the driver", u"2"); });
    });
    return ifr;
}

struct MachineWithForms {
    Machine machine;
    std::vector<HiiHandle> handles;

    MachineWithForms()
    {
        // No setup data of an earlier machine's: only what a test gives.
        OwnSetupData() = SetupData();
        machine.Attach();
        EXPECT_EQ(LocateHiiProtocols(), EFI_SUCCESS);
    }

    ~MachineWithForms()
    {
        ResetFormData();
        RemovePackageLists(handles);
    }

    // Publishes the forms as a driver does; each list has a GUID of its own.
    HiiHandle Publish(const IfrBuilder& ifr)
    {
        return PublishPackageList(ifr, "6E5D4C3B-2A19-4807-B6F5-E4D3C2B1A090"_guid, handles);
    }

    // Replaces a list's forms as a driver does: the old package goes, the new one comes.
    void Replace(HiiHandle handle, const IfrBuilder& ifr)
    {
        const auto list = ifr.PackageList("6E5D4C3B-2A19-4807-B6F5-E4D3C2B1A0FF"_guid);
        EXPECT_EQ(Hii().database->UpdatePackageList(Hii().database, handle,
                                                    reinterpret_cast<const EfiHiiPackageListHeader*>(list->data())),
                  EFI_SUCCESS);
    }

    void Remove(HiiHandle handle)
    {
        Hii().database->RemovePackageList(Hii().database, handle);
        std::erase(handles, handle);
    }

    std::optional<u64> DynamicPageCount()
    {
        const auto value = machine.Nvram().Read(u"DynamicPageCount", ::DynamicPageCount.guid);
        if (!value || value->size() != sizeof(u64))
            return std::nullopt;
        u64 count;
        std::memcpy(&count, value->data(), sizeof(count));
        return count;
    }

    // The titles of the pages that a package list's forms became, in page order.
    static std::vector<std::u16string> Titles(HiiHandle handle)
    {
        std::vector<std::u16string> titles;
        const SetupLists& lists = OwnSetupData().Current();
        for (u32 index = 1; index < lists.pages.size(); ++index) {
            const SetupPageRecord& page = lists.pages[index];
            if (page.package == handle)
                titles.push_back(LoadHiiString(handle, page.title));
        }
        return titles;
    }
};

}  // namespace forms_test
