/*
 * Exercises what happens when drivers add, replace or remove package lists after LoadAllForms has
 * run. A change is queued when the HII database reports it, and ProcessHiiPackageNotifications
 * then applies it to the pages, the variables and the count of drivers' form sets. The tests
 * follow that order: load, change the database through MachineWithForms, process, and compare the
 * lists with what they were before. Two cases leave the queue out: without loaded forms a change
 * is dropped, and during a driver call it is applied at once.
 */
#include <gtest/gtest.h>

#include "core/forms/CallbackContext.h"
#include "core/forms/Notifications.h"
#include "core/support/Scoped.h"
#include "tests/forms/ConfigDriver.h"
#include "tests/forms/LoadedForms.h"
#include "tests/variables/SetupVariables.h"

namespace {

using namespace forms_test;

constexpr Guid NetworkForms = "8A7B6C5D-4E3F-4A1B-9C8D-7E6F5A4B3C2D"_guid;
constexpr Guid StorageForms = "9B8C7D6E-5F4A-4B2C-8D9E-0F1A2B3C4D5E"_guid;

// Forms of the network driver in a later version, whose first page has one control more.
IfrBuilder NetworkFormsWithAThirdPage()
{
    IfrBuilder ifr;
    ifr.FormSet({.guid = NetworkForms, .title = u"Network Stack 3", .help = u"A driver's settings"}, [&] {
        ifr.VarStore(1, NetworkForms, "Config", 8);
        ifr.Form(1, u"Network Stack 3", [&] {
            ifr.Checkbox({.prompt = u"Enable", .help = u"Turns it on.", .id = 0x10, .varStore = 1, .offset = 0});
            ifr.Ref({.prompt = u"More", .id = 0x11}, 2);
            // The third control changes the shape of this form, which has two controls in
            // DriverForms. "More" keeps its single one.
            ifr.Ref({.prompt = u"Even more", .id = 0x12}, 3);
        });
        ifr.Form(2, u"More", [&] { ifr.Text(u"Version", u"Of the driver", u"3"); });
        ifr.Form(3, u"Even More", [&] { ifr.Text(u"Build", u"Of the driver", u"7"); });
    });
    return ifr;
}

// Finds a page by its list and its title. 0 means that there is none: it is the index of the root
// page, which the search skips, so it cannot be a driver's page.
u32 PageOf(HiiHandle handle, std::u16string_view title)
{
    const SetupLists& lists = OwnSetupData().Current();
    for (u32 index = 1; index < lists.pages.size(); ++index) {
        if (lists.pages[index].package == handle && LoadHiiString(handle, lists.pages[index].title) == title)
            return index;
    }
    return 0;
}

TEST(HiiNotifications, ANewListIsAddedAtTheNextPageAction)
{
    MachineWithForms board;
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    const HiiHandle network = board.Publish(DriverForms(NetworkForms, u"Network Stack"));
    EXPECT_TRUE(HiiNotificationsPending());
    // Until the queue is processed, the new list has no pages, although the database already holds
    // it.
    EXPECT_TRUE(MachineWithForms::Titles(network).empty());

    EXPECT_EQ(ProcessHiiPackageNotifications(), EFI_SUCCESS);
    EXPECT_FALSE(HiiNotificationsPending());
    EXPECT_EQ(MachineWithForms::Titles(network), (std::vector<std::u16string>{u"Network Stack", u"More"}));
    EXPECT_EQ(board.DynamicPageCount(), 1u);
    // The first call emptied the queue, and a call that finds nothing to apply answers
    // EFI_NOT_FOUND.
    EXPECT_EQ(ProcessHiiPackageNotifications(), EFI_NOT_FOUND);
}

TEST(HiiNotifications, AListAddedAfterTheLoadCanBeReplacedAndRemoved)
{
    MachineWithForms board;
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    const HiiHandle network = board.Publish(DriverForms(NetworkForms, u"Network Stack"));
    ASSERT_EQ(ProcessHiiPackageNotifications(), EFI_SUCCESS);

    board.Replace(network, NetworkFormsWithAThirdPage());
    ASSERT_EQ(ProcessHiiPackageNotifications(), EFI_SUCCESS);
    // A form with as many controls as before keeps its slot; the others come at the end.
    EXPECT_EQ(MachineWithForms::Titles(network),
              (std::vector<std::u16string>{u"More", u"Network Stack 3", u"Even More"}));
    // A replaced list is still one form set, so the count stays at 1 although there are now three
    // pages.
    EXPECT_EQ(board.DynamicPageCount(), 1u);

    board.Remove(network);
    ASSERT_EQ(ProcessHiiPackageNotifications(), EFI_SUCCESS);
    EXPECT_TRUE(MachineWithForms::Titles(network).empty());
    EXPECT_EQ(board.DynamicPageCount(), 0u);
}

TEST(HiiNotifications, AReplacedListKeepsItsPagesWhereTheyWere)
{
    MachineWithForms board;
    const HiiHandle network = board.Publish(DriverForms(NetworkForms, u"Network Stack"));
    const HiiHandle storage = board.Publish(DriverForms(StorageForms, u"RAID Configuration"));
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    const u32 first = PageOf(network, u"Network Stack");
    const u32 more = PageOf(network, u"More");
    const u32 raid = PageOf(storage, u"RAID Configuration");
    // Makes sure that the page was found at all; otherwise the comparison below could succeed with
    // 0 on both sides.
    ASSERT_NE(first, 0u);

    // Forms of the same shape take their pages back.
    board.Replace(network, DriverForms(NetworkForms, u"Network Stack 2"));
    ASSERT_EQ(ProcessHiiPackageNotifications(), EFI_SUCCESS);
    EXPECT_EQ(PageOf(network, u"Network Stack 2"), first);
    EXPECT_EQ(PageOf(network, u"More"), more);
    EXPECT_EQ(PageOf(storage, u"RAID Configuration"), raid);
    EXPECT_EQ(board.DynamicPageCount(), 2u);

    // A page that changed its shape comes at the end, and the slot that it left stays, empty.
    const u32 pages = OwnSetupData().Current().pages.size();
    board.Replace(network, NetworkFormsWithAThirdPage());
    ASSERT_EQ(ProcessHiiPackageNotifications(), EFI_SUCCESS);
    // `pages` was the length of the list before the change, so an index from there on is a slot
    // that was added.
    EXPECT_GE(PageOf(network, u"Network Stack 3"), pages);
    EXPECT_EQ(PageOf(network, u"More"), more);
    EXPECT_NE(PageOf(network, u"Even More"), 0u);
    // The abandoned slot has no package any more but is not taken out; removing it would shift the
    // indexes of the pages behind it, the storage driver's among them.
    EXPECT_EQ(OwnSetupData().Current().pages[first].package, nullptr);
    EXPECT_EQ(PageOf(storage, u"RAID Configuration"), raid);
    EXPECT_EQ(board.DynamicPageCount(), 2u);
}

// The driver's one question at offset 0 of its 8 bytes has the default 1; it stores 5 there.
TEST(HiiNotifications, AnArrivingListsValuesAndTheFormSetCountReachTheCacheAndTheScreen)
{
    using namespace testing_variables;
    MachineWithForms board;
    std::vector<VariableSpec> list = BoardVariables();
    // The count has to be one of the board's variables here, so that its change can be seen in the
    // cache and not just in NVRAM.
    list[Variable::DynamicPageCount] = {.name = u"DynamicPageCount",
                                        .guid = ::DynamicPageCount.guid,
                                        .size = 8,
                                        .flags = VariableFlags::EfiVarstore | VariableFlags::ReadOnly};
    // Indexes 24 and 25 are kept in NVRAM whatever their record says: the board's own variables fill them.
    list.push_back({.name = u"FillerY", .size = 4, .flags = VariableFlags::EfiVarstore});
    list.push_back({.name = u"FillerZ", .size = 4, .flags = VariableFlags::EfiVarstore});
    SetupVariables variables(list);
    SetQuestionServices(nullptr);
    ScriptedScreen screen;
    // The cache is built before the driver arrives, so it has to grow when the driver's variable
    // is added later.
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    const u32 before = VariableCount();
    EXPECT_EQ(ValueOf(Variable::DynamicPageCount), std::vector<u8>(8, 0));

    IfrBuilder ifr;
    ifr.FormSet({.guid = NetworkForms, .title = u"Network Stack", .help = u"A driver's settings"}, [&] {
        ifr.VarStore(1, NetworkForms, "Config", 8);
        ifr.Form(1, u"Network Stack", [&] {
            ifr.Numeric({.prompt = u"Retries", .help = u"Of a request.", .id = 0x10, .varStore = 1, .offset = 0},
                        IfrNumericSize::Size1, {.minimum = 0, .maximum = 9, .step = 1}, 0, [&] { ifr.Default(1); });
        });
    });
    // The driver keeps 5 in the first of its 8 bytes, while its question has the default 1, so the
    // two sources can be told apart. Its list arrives after the load and is therefore queued.
    ConfigDriver driver(board.machine, std::vector<u8>{5, 0, 0, 0, 0, 0, 0, 0},
                        *ifr.PackageList("6E5D4C3B-2A19-4807-B6F5-E4D3C2B1A0EE"_guid));
    ASSERT_EQ(ProcessHiiPackageNotifications(), EFI_SUCCESS);

    ASSERT_GT(VariableCount(), before);
    // The cache has to have an entry for each variable record, including the new ones.
    ASSERT_EQ(VariableCache().Current().size(), VariableCount());
    // New variables are added behind the old ones, so the search begins at the former count. GUID
    // and store id together identify the driver's store.
    u32 config = before;
    while (config < VariableCount() &&
           (VariableRecord(config).guid != NetworkForms || VariableRecord(config).varstoreId != 1))
        ++config;
    ASSERT_LT(config, VariableCount());
    std::vector<u8> value(1);
    ASSERT_EQ(VariableCache().ReadValue(config, 0, value), EFI_SUCCESS);
    EXPECT_EQ(value, std::vector<u8>{5}) << "a value that the driver keeps is not replaced by its default";
    // With the last argument true, the read gives the default instead of the current value.
    ASSERT_EQ(VariableCache().ReadValue(config, 0, value, true), EFI_SUCCESS);
    EXPECT_EQ(value, std::vector<u8>{1});
    // The count is 8 bytes wide with the lowest byte first, so one form set reads as 1 followed by
    // seven zeros.
    EXPECT_EQ(ValueOf(Variable::DynamicPageCount), (std::vector<u8>{1, 0, 0, 0, 0, 0, 0, 0}));
    // The screen is told about the arriving list once, and about no other.
    EXPECT_EQ(screen.changedLists, std::vector<HiiHandle>{driver.package});
    // The machine was declared first and is destroyed last, so its own reset would come after the
    // driver, the screen and the variables are gone.
    ResetFormData();
}

TEST(HiiNotifications, OfTheChangesToOneListTheLastWins)
{
    MachineWithForms board;
    const HiiHandle storage = board.Publish(DriverForms(StorageForms, u"RAID Configuration"));
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    const u32 pages = OwnSetupData().Current().pages.size();

    // A list that came and went before setup looked adds nothing.
    const HiiHandle network = board.Publish(DriverForms(NetworkForms, u"Network Stack"));
    board.Remove(network);
    // Adding and removing cancel each other out, so there is nothing to apply, and the answer is
    // the same as for an empty queue.
    EXPECT_EQ(ProcessHiiPackageNotifications(), EFI_NOT_FOUND);
    EXPECT_EQ(OwnSetupData().Current().pages.size(), pages);
    EXPECT_EQ(Forms().DynamicPages(), 1u);

    // Two replacements in a row: the second is what stays.
    const u32 first = PageOf(storage, u"RAID Configuration");
    board.Replace(storage, DriverForms(StorageForms, u"RAID Setup"));
    board.Replace(storage, DriverForms(StorageForms, u"RAID Manager"));
    ASSERT_EQ(ProcessHiiPackageNotifications(), EFI_SUCCESS);
    // The last version has the shape of the loaded one and takes over its page. The version in
    // between leaves no page behind.
    EXPECT_EQ(PageOf(storage, u"RAID Manager"), first);
    EXPECT_EQ(PageOf(storage, u"RAID Setup"), 0u);
    EXPECT_EQ(Forms().DynamicPages(), 1u);

    // A removed list's pages go, and it no longer counts.
    board.Remove(storage);
    ASSERT_EQ(ProcessHiiPackageNotifications(), EFI_SUCCESS);
    EXPECT_TRUE(MachineWithForms::Titles(storage).empty());
    EXPECT_EQ(board.DynamicPageCount(), 0u);
}

TEST(HiiNotifications, OnlyCountedListsLeaveTheCount)
{
    // Driver health's forms never count as another driver's form set: replacing or removing them leaves the count.
    MachineWithForms board;
    board.Publish(DriverForms(StorageForms, u"RAID Configuration"));
    const HiiHandle health = board.Publish(DriverForms(DriverHealthFormSetGuid, u"Driver Health"));
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    ASSERT_EQ(board.DynamicPageCount(), 1u);

    // Several rounds, so that a count that moves by one with each replacement would drift visibly
    // from 1.
    for (int round = 0; round < 3; ++round) {
        board.Replace(health, DriverForms(DriverHealthFormSetGuid, u"Driver Health"));
        ProcessHiiPackageNotifications();
        EXPECT_EQ(board.DynamicPageCount(), 1u);
    }
    // Removing is the other way in which the count could go down, and it has to leave the storage
    // driver's form set counted.
    board.Remove(health);
    ProcessHiiPackageNotifications();
    EXPECT_EQ(board.DynamicPageCount(), 1u);
}

TEST(HiiNotifications, ListsThatAreNotSetupsOrNeverLoadedChangeNothing)
{
    MachineWithForms board;
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    const u32 pages = OwnSetupData().Current().pages.size();
    // The last argument gives the form set a class GUID other than setup's, so neither its arrival
    // nor its replacement may add a page or be counted.
    const HiiHandle tool = board.Publish(DriverForms(NetworkForms, u"Vendor Tool", false));
    board.Replace(tool, DriverForms(NetworkForms, u"Vendor Tool 2", false));
    ProcessHiiPackageNotifications();
    EXPECT_EQ(OwnSetupData().Current().pages.size(), pages);
    EXPECT_EQ(Forms().DynamicPages(), 0u);

    // Before anything is loaded a change is dropped.
    ResetFormData();
    board.Publish(DriverForms(StorageForms, u"RAID Configuration"));
    // The list is in the database, but nothing was queued for it; a later LoadAllForms would find
    // it there.
    EXPECT_FALSE(HiiNotificationsPending());
}

TEST(HiiNotifications, DuringADriverCallAChangeIsTakenAtOnce)
{
    MachineWithForms board;
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    HiiHandle network = nullptr;
    {
        // Marks a driver call as in progress for the length of this block, which is what makes the
        // change skip the queue.
        DriverCallFlag inDriver(DriverCalls().driverCallInProgress);
        network = board.Publish(DriverForms(NetworkForms, u"Network Stack"));
        // Both pages are there as soon as Publish returns, without a call to
        // ProcessHiiPackageNotifications.
        EXPECT_EQ(MachineWithForms::Titles(network).size(), 2u);
    }
    // The change was applied in full, so nothing is left to be applied a second time at the next
    // page action.
    EXPECT_FALSE(HiiNotificationsPending());
}

}  // namespace
