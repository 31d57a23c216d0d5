// Forms written with the builder, published in the hosted HII database as a driver would, and parsed into open form
// lists, for the tests of the parser and of what reads its records.
#pragma once

#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "core/forms/FormLists.h"
#include "core/forms/IfrParser.h"
#include "core/forms/builder/IfrBuilder.h"
#include "core/support/HiiStrings.h"
#include "tests/firmware/Machine.h"
#include "tests/forms/PublishedLists.h"
#include "uefi/HiiDatabase.h"

namespace forms_test {

inline constexpr Guid FormSetGuid = "5D3A1C6E-2B47-4F08-9E1D-7A6C0B8F2E31"_guid;
inline constexpr Guid StoreGuid = "C1A2B3D4-E5F6-4708-8192-A3B4C5D6E7F8"_guid;

struct ParsedForms {
    Machine machine;
    FormLists lists;
    FormParseSettings settings;
    std::vector<std::shared_ptr<IfrSource>> packages;
    std::vector<HiiHandle> handles;

    ParsedForms()
    {
        machine.Attach();
        EXPECT_EQ(LocateHiiProtocols(), EFI_SUCCESS);
        // As when forms are loaded: the compiled data's first control takes offset 0, which marks a gap.
        EXPECT_EQ(lists.StoreControl(BytesOf(SetupControlRecord{})), 0u);
    }

    ~ParsedForms()
    {
        QuestionRefreshEvents().Clear();
        RemovePackageLists(handles);
    }

    // Publishes the forms with their strings and parses them; the handle of the package list is `handles.back()`.
    EFI_STATUS Parse(const IfrBuilder& ifr)
    {
        return ParseAgain(ifr, PublishPackageList(ifr, "0B1C2D3E-4F50-4162-8374-95A6B7C8D9EA"_guid, handles));
    }

    // Parses the forms once more for a package list that is there already.
    EFI_STATUS ParseAgain(const IfrBuilder& ifr, HiiHandle handle)
    {
        auto package = IfrSource::CopyOf(ifr.FormsPackage().value());
        EXPECT_TRUE(package);
        packages.push_back(*package);
        FormParser parser(lists, settings);
        return parser.ParseFormPackage(packages.back()->View(), handle);
    }

    // The controls of a page, in order.
    std::vector<SetupControlRecord*> Controls(u32 page)
    {
        std::vector<SetupControlRecord*> controls;
        for (u32 i = 0; i < lists.Page(page).controlCount; ++i)
            controls.push_back(&lists.PageControl(page, i));
        return controls;
    }

    // The value bytes behind a control's head: manufacturing, standard, then the extra defaults.
    static std::vector<u8> Values(const SetupControlRecord& control)
    {
        const auto* bytes = reinterpret_cast<const u8*>(&control) + sizeof(SetupControlRecord);
        return {bytes,
                bytes + ControlRecordSize(control.valueWidth, control.extraDefaultCount) - sizeof(SetupControlRecord)};
    }
};

}  // namespace forms_test
