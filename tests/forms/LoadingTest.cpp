#include <gtest/gtest.h>

#include "core/support/TextColumns.h"
#include "tests/forms/LoadedForms.h"

namespace {

using namespace forms_test;

constexpr Guid NetworkForms = "3C2B1A09-8F7E-4D6C-B5A4-9382716F5E4D"_guid;
constexpr Guid StorageForms = "4D3C2B1A-0F9E-4E7D-A6B5-C4D3E2F1A0B9"_guid;
constexpr Guid ToolForms = "5E4D3C2B-1A0F-4F8E-B7C6-D5E4F3A2B1C0"_guid;

TEST(FormLoading, WithNoFormsThereIsOnlyOurOwnFormSet)
{
    MachineWithForms board;
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    EXPECT_EQ(Forms().Packages().size(), 1u);
    EXPECT_EQ(board.DynamicPageCount(), 0u);
    EXPECT_EQ(OwnSetupData().Current().pages.size(), 1u);
}

TEST(FormLoading, EverySetupFormSetOfTheDatabaseIsParsedAndCounted)
{
    MachineWithForms board;
    const HiiHandle network = board.Publish(DriverForms(NetworkForms, u"Network Stack"));
    const HiiHandle storage = board.Publish(DriverForms(StorageForms, u"RAID Configuration"));
    // A form set that is not setup's, and a list with strings only.
    const HiiHandle tool = board.Publish(DriverForms(ToolForms, u"Vendor Tool", false));
    IfrBuilder strings;
    strings.Intern(IfrText(u"Only a text"));
    const auto list = strings.PackageList("7F6E5D4C-3B2A-4190-8F7E-6D5C4B3A2918"_guid);
    HiiHandle bare = nullptr;
    ASSERT_EQ(Hii().database->NewPackageList(
                  Hii().database, reinterpret_cast<const EfiHiiPackageListHeader*>(list->data()), nullptr, &bare),
              EFI_SUCCESS);
    board.handles.push_back(bare);

    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    EXPECT_EQ(board.DynamicPageCount(), 2u);
    EXPECT_EQ(Forms().DynamicPages(), 2u);
    EXPECT_EQ(MachineWithForms::Titles(network), (std::vector<std::u16string>{u"Network Stack", u"More"}));
    EXPECT_EQ(MachineWithForms::Titles(storage), (std::vector<std::u16string>{u"RAID Configuration", u"More"}));
    EXPECT_TRUE(MachineWithForms::Titles(tool).empty());

    // The closed lists are what the rest of the engine reads: the root page reaches both form sets.
    const SetupLists& lists = OwnSetupData().Current();
    const SetupPage root = lists.Page(0);
    std::vector<u16> reached;
    for (u32 index = 0; index < root.ControlCount(); ++index) {
        if (root.Record().controlCount && root.Control(index).refPageIndex != NoPage &&
            root.Control(index).package != nullptr)
            reached.push_back(root.Control(index).refPageIndex);
    }
    EXPECT_EQ(reached.size(), 2u);
    bool foundStore = false;
    for (u32 index = 0; index < lists.variables.size(); ++index)
        foundStore |= lists.variables[index].guid == StorageForms;
    EXPECT_TRUE(foundStore);
}

TEST(FormLoading, LoadingAgainStartsFromTheCompiledDataWithoutLeaking)
{
    MachineWithForms board;
    board.Publish(DriverForms(NetworkForms, u"Network Stack"));
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    const u32 pages = OwnSetupData().Current().pages.size();
    const u32 variables = OwnSetupData().Current().variables.size();
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    EXPECT_EQ(OwnSetupData().Current().pages.size(), pages);
    EXPECT_EQ(OwnSetupData().Current().variables.size(), variables);
    EXPECT_EQ(board.DynamicPageCount(), 1u);

    ResetFormData();
    EXPECT_EQ(OwnSetupData().Current().pages.size(), OwnSetupData().Static().pages.size());
    EXPECT_FALSE(Forms().Loaded());
}

TEST(FormLoading, SendFormShowsOnlyTheListsThatItNames)
{
    MachineWithForms board;
    board.Publish(DriverForms(NetworkForms, u"Network Stack"));
    const HiiHandle storage = board.Publish(DriverForms(StorageForms, u"RAID Configuration"));
    const HiiHandle named[] = {storage};
    const SendFormRequest request{.handles = named, .formSet = StorageForms};
    ASSERT_EQ(LoadAllForms(&request), EFI_SUCCESS);
    EXPECT_EQ(Forms().Packages().size(), 2u);
    EXPECT_EQ(MachineWithForms::Titles(storage).size(), 2u);
}

TEST(FormLoading, RunningOutOfMemoryAtAnyStepIsReportedAndTheNextLoadWorks)
{
    MachineWithForms board;
    board.Publish(DriverForms(NetworkForms, u"Network Stack"));
    // Out of memory at each step in turn: the load reports it, and a later load still works.
    for (usize step = 1; step < 40; ++step) {
        board.machine.Pool().FailNext(1, step);
        const EFI_STATUS status = LoadAllForms();
        board.machine.Pool().StopFailing();
        if (Succeeded(status))
            continue;
        EXPECT_EQ(status, EFI_OUT_OF_RESOURCES) << step;
    }
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    EXPECT_EQ(board.DynamicPageCount(), 1u);
}

TEST(FormLoading, AMultiLineTextIsAsWideAsItsWidestLine)
{
    MachineWithForms board;
    IfrBuilder ifr;
    const StringId twoLines = ifr.Intern(IfrText(u"ab\r\nabcd"));
    const StringId oneLine = ifr.Intern(IfrText(u"abc"));
    ifr.FormSet({.guid = ToolForms}, [] {});
    const HiiHandle handle = board.Publish(ifr);
    EXPECT_EQ(MeasureHiiStringLines(handle, twoLines), 4u);
    EXPECT_EQ(MeasureHiiString(handle, oneLine), 3u);
    EXPECT_EQ(MeasureHiiString(handle, 0xFFFF), 0u);
    EXPECT_EQ(MeasureHiiStringLines(handle, 999), 0u);
}

}  // namespace
