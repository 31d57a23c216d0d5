/*
 * Exercises LoadAllForms on a test machine: the forms that drivers publish become pages, controls
 * and variables in OwnSetupData().Current(), next to whatever compiled setup data a test supplies.
 * The tests write forms with IfrBuilder, publish them through MachineWithForms, load, and then
 * read the resulting lists; one test only measures strings. For pages that are compiled and then
 * bound to a package, CompiledBlob lays out a small blob by hand, and its checkbox offset and
 * package length have to agree with the published package. The setup data is global and the
 * constructor of MachineWithForms empties it, so CompiledData is created after the machine and
 * before the load.
 */
#include <gtest/gtest.h>

#include "core/forms/ControlType.h"
#include "core/forms/IfrQuestions.h"
#include "core/forms/Notifications.h"
#include "core/support/TextColumns.h"
#include "core/variables/VariableCache.h"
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
    // The variable has to exist and hold zero: an absent one reads as nullopt, which does not
    // compare equal to 0.
    EXPECT_EQ(board.DynamicPageCount(), 0u);
    // The one page is the root page at index 0, which is there without any forms. Loops over
    // drivers' pages therefore start at index 1.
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
    // This list was added without Publish, so its handle is recorded by hand; the destructor
    // removes just the lists that are in handles.
    board.handles.push_back(bare);

    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    // Form sets are counted, not pages: two drivers with two pages each give 2. This check reads
    // the NVRAM variable, the next one the count kept in memory, and both have to agree.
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
    // A form set gets one entry on the root page, for its first form. The "More" pages are reached
    // through their references, so four driver pages still make two entries.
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
    // The sizes after the first load are the measure for the second: a load that appended to the
    // lists of the one before would show more pages and variables, and a count of 2.
    const u32 pages = OwnSetupData().Current().pages.size();
    const u32 variables = OwnSetupData().Current().variables.size();
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    EXPECT_EQ(OwnSetupData().Current().pages.size(), pages);
    EXPECT_EQ(OwnSetupData().Current().variables.size(), variables);
    EXPECT_EQ(board.DynamicPageCount(), 1u);

    ResetFormData();
    // After a reset the current lists are as long as the static ones again, without the driver's
    // pages.
    EXPECT_EQ(OwnSetupData().Current().pages.size(), OwnSetupData().Static().pages.size());
    EXPECT_FALSE(Forms().Loaded());
}

TEST(FormLoading, SendFormShowsOnlyTheListsThatItNames)
{
    MachineWithForms board;
    board.Publish(DriverForms(NetworkForms, u"Network Stack"));
    const HiiHandle storage = board.Publish(DriverForms(StorageForms, u"RAID Configuration"));
    const HiiHandle named[] = {storage};
    // The request names the storage list by handle and by form set GUID; the network list stays in
    // the database but is not asked for.
    const SendFormRequest request{.handles = named, .formSet = StorageForms};
    ASSERT_EQ(LoadAllForms(&request), EFI_SUCCESS);
    // Two packages are our own form set and the storage driver's. With the network list it would
    // be three.
    EXPECT_EQ(Forms().Packages().size(), 2u);
    EXPECT_EQ(MachineWithForms::Titles(storage).size(), 2u);
}

TEST(FormLoading, RunningOutOfMemoryAtAnyStepIsReportedAndTheNextLoadWorks)
{
    MachineWithForms board;
    board.Publish(DriverForms(NetworkForms, u"Network Stack"));
    // Out of memory at each step in turn: the load reports it, and a later load still works.
    for (usize step = 1; step < 40; ++step) {
        // Moves the one failing allocation a step further each round, so that the load is
        // interrupted at a different point each time.
        board.machine.Pool().FailNext(1, step);
        const EFI_STATUS status = LoadAllForms();
        // Switched off before anything else runs, so that a failure which this load did not reach
        // cannot hit later code.
        board.machine.Pool().StopFailing();
        // Success is accepted too, since a late step may lie beyond the last allocation of the
        // load. Any failure has to be reported as out of resources.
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
    // The lines are 2 and 4 columns wide, so the result is 4: neither the sum 6 nor a width that
    // counts the line break.
    EXPECT_EQ(MeasureHiiStringLines(handle, twoLines), 4u);
    EXPECT_EQ(MeasureHiiString(handle, oneLine), 3u);
    // An id without a string measures as zero columns, in both functions.
    EXPECT_EQ(MeasureHiiString(handle, 0xFFFF), 0u);
    EXPECT_EQ(MeasureHiiStringLines(handle, 999), 0u);
}

// Compiled setup data for one page of the board's form set, as the imaging program writes it: a root page, a page
// for the Main form with one checkbox, and the form sets it was compiled against.
constexpr Guid CompiledFormSet = "7B59104A-C00D-4158-87FF-F04D6396A915"_guid;
constexpr Guid StaticFormSet = "1E2D3C4B-5A69-4788-96A5-B4C3D2E1F0A9"_guid;
constexpr FormId MainForm = 10675;

// With `variant` set, one more opcode stands inside the checkbox's scope. The package differs from
// the plain one, so a blob has to be made from the same package that is published.
IfrBuilder ProviderForms(bool variant = false)
{
    IfrBuilder ifr;
    ifr.FormSet({.guid = CompiledFormSet, .title = u"Board Setup", .help = u"The board's settings."}, [&] {
        ifr.Class(1);
        ifr.Subclass(0);
        ifr.VarStore(1, CompiledFormSet, "Setup", 16);
        ifr.Form(MainForm, u"Main", [&] {
            ifr.Checkbox({.prompt = u"Quiet Boot", .help = u"Hides the messages.", .id = 0x100, .varStore = 1},
                         IfrCheckboxFlags::None, [&] {
                             if (variant)
                                 ifr.CheckboxVariant();
                         });
        });
    });
    return ifr;
}

// Writes a record at a fixed offset and grows the blob if it ends too early. Bytes that no record
// covers stay zero, and a later write may go back to a lower offset, as the one for the header
// does.
template <typename Record>
void Put(std::vector<u8>& blob, usize at, const Record& record)
{
    if (blob.size() < at + sizeof(record))
        blob.resize(at + sizeof(record));
    std::memcpy(blob.data() + at, &record, sizeof(record));
}

// Lays out the sections at fixed offsets, so a record that grows needs the offsets behind it
// moved. `checkboxOffset` counts from the package header, and `packageLength` is the length the
// forms are supposed to have; a wrong one makes the load parse the IFR instead of binding the
// page.
std::vector<u8> CompiledBlob(u32 checkboxOffset, u32 packageLength)
{
    std::vector<u8> blob(sizeof(SetupDataHeader));
    SetupDataHeader header{};
    header.staticFormSet = StaticFormSet;
    // Controls: the root's blank first record, then the checkbox.
    header.controlArea = 128;
    SetupControlRecord blank{};
    Put(blob, 128, blank);
    SetupControlRecord checkbox{};
    checkbox.controlType = std::to_underlying(ControlType::Checkbox);
    checkbox.pageId = 1;
    checkbox.refPageIndex = NoPage;
    checkbox.flags = ControlFlags::Valid;
    // Holds an offset into the package for now; once the page is bound, the same field of the
    // loaded control leads to the opcode itself.
    checkbox.question = checkboxOffset;
    checkbox.width = checkbox.valueWidth = 1;
    Put(blob, 128 + 64, checkbox);
    // Pages, offsets from the blob's first byte.
    header.pageList = 400;
    // The list is a count followed by one offset for each page: index 0, the root, lies at 420 and
    // index 1, the Main page, at 460.
    Put(blob, 400, u32{2});
    Put(blob, 404, u32{420});
    Put(blob, 408, u32{460});
    SetupPageRecord root{};
    root.controlCount = 1;
    Put(blob, 420, root);
    // A page's control offsets follow its 32-byte record directly, here at 452. Offset 0 leads to
    // the blank record at the start of the control area, which makes this entry a gap.
    Put(blob, 420 + 32, u32{0});
    SetupPageRecord main{};
    // Index into the form set list below, where 0 is StaticFormSet and 1 is CompiledFormSet.
    main.formSetIndex = 1;
    main.formId = MainForm;
    main.pageId = 1;
    main.controlCount = 1;
    Put(blob, 460, main);
    // Control offsets count from the control area, unlike page offsets: 128 + 64 = 192, where the
    // checkbox was put.
    Put(blob, 460 + 32, u32{64});
    // One variable.
    header.variableList = 520;
    Put(blob, 520, u32{1});
    // This offset counts from the start of the variable list: 520 + 8 = 528, where the record
    // follows.
    Put(blob, 524, u32{8});
    SetupVariableRecord variable{};
    variable.guid = CompiledFormSet;
    SetVariableName(variable, u"Setup");
    variable.size = 16;
    Put(blob, 528, variable);
    // The package check of form set 1, then no special controls, then the form sets.
    header.packageChecks = 664;
    Put(blob, 664, PackageCheckEntry{packageLength, 0});
    header.specialControls = 672;
    Put(blob, 672, u32{0});
    header.formSetList = 680;
    Put(blob, 680, u32{2});
    // These two offsets count from the form set list as well: 680 + 12 = 692 and 680 + 32 = 712.
    Put(blob, 684, u32{12});
    Put(blob, 688, u32{32});
    Put(blob, 692, FormSetGuidEntry{StaticFormSet, 0, 0});
    Put(blob, 712, FormSetGuidEntry{CompiledFormSet, 1, 0});
    // The header goes in last, because its section offsets are filled in along the way.
    Put(blob, 0, header);
    return blob;
}

// Our own setup data for the length of a test.
struct CompiledData {
    explicit CompiledData(const std::vector<u8>& blob)
    {
        // The bytes are copied and the copy is handed to the setup data, so the temporary vector
        // that the tests pass in may go away.
        auto buffer = Buffer::CopyOf(blob).value();
        OwnSetupData() = SetupData::Parse(std::move(buffer)).value();
    }
    ~CompiledData() { OwnSetupData() = SetupData(); }
};

// Gives the offset of the first checkbox from the start of the package, header included, as the
// compiled control stores it. 0 stands for no checkbox, which no real offset can be, since the
// opcodes begin after the package header.
u32 CheckboxOffset(Bytes package)
{
    u32 found = 0;
    WalkOpcodes(package.subspan(sizeof(EfiHiiPackageHeader)), [&](const IfrOp& op) {
        if (op.Is(IfrOpcode::Checkbox))
            found = static_cast<u32>(op.Address() - package.data());
        // Returning false ends the walk, so the first checkbox is the one that counts.
        return found == 0;
    });
    return found;
}

TEST(FormLoading, ACompiledPageIsBoundToThePackageThatProvidesItsForm)
{
    MachineWithForms board;
    const IfrBuilder forms = ProviderForms();
    const auto package = forms.FormsPackage().value();
    const HiiHandle provider = board.Publish(forms);
    {
        // Offset and length both come from the published package, so the package check matches and
        // the page can be bound.
        CompiledData compiled(CompiledBlob(CheckboxOffset(package), static_cast<u32>(package.size())));
        ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
        // Bound, not parsed: it does not count among the other drivers' form sets.
        EXPECT_EQ(board.DynamicPageCount(), 0u);
        const SetupLists& lists = OwnSetupData().Current();
        ASSERT_EQ(lists.pages.size(), 2u);
        const SetupPage main = lists.Page(1);
        EXPECT_EQ(main.Record().package, provider);
        ASSERT_EQ(main.ControlCount(), 1u);
        // The compiled offset has become an address: following it has to arrive at a checkbox
        // opcode in the provider's IFR.
        const auto question = IfrOpAt(main.Control(0).question);
        ASSERT_TRUE(question);
        EXPECT_TRUE(question->Is(IfrOpcode::Checkbox));
        EXPECT_EQ(main.Control(0).package, provider);
        EXPECT_EQ(lists.variables[0].package, provider);
        // The top-level form gets an entry on the root page.
        const SetupPage root = lists.Page(0);
        bool reached = false;
        for (u32 index = 0; index < root.ControlCount(); ++index)
            reached |= root.Control(index).refPageIndex == 1 && root.Control(index).package == provider;
        EXPECT_TRUE(reached);

        // Replacing our own form set's forms while setup runs leaves the count of other drivers' alone.
        board.Replace(provider, ProviderForms());
        ASSERT_EQ(ProcessHiiPackageNotifications(), EFI_SUCCESS);
        EXPECT_EQ(board.DynamicPageCount(), 0u);
        EXPECT_EQ(OwnSetupData().Current().Page(1).Record().package, provider);
        // Resets while the compiled data is still in place; the destructor of CompiledData
        // replaces it at the end of the block, before the machine's own reset.
        ResetFormData();
    }
    {
        // The forms changed since the data was compiled: their IFR is parsed instead, once. They are still our own
        // form set, which the count of other drivers' form sets leaves out.
        CompiledData compiled(CompiledBlob(CheckboxOffset(package), static_cast<u32>(package.size()) + 2));
        ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
        EXPECT_EQ(Forms().DynamicPages(), 0u);
        EXPECT_EQ(MachineWithForms::Titles(provider), (std::vector<std::u16string>{u"Main"}));
        const SetupLists& lists = OwnSetupData().Current();
        u32 checkboxes = 0;
        for (u32 page = 1; page < lists.pages.size(); ++page) {
            for (u32 index = 0; index < lists.Page(page).ControlCount(); ++index)
                checkboxes += ControlTypeOf(lists.Page(page).Control(index).controlType) == ControlType::Checkbox;
        }
        // One checkbox in all means that the compiled page does not remain beside the parsed one.
        // Both would give 2.
        EXPECT_EQ(checkboxes, 1u);
        ResetFormData();
    }
}

TEST(FormLoading, AReferenceToAnotherFormSetLeadsToItsPageAndBack)
{
    MachineWithForms board;
    IfrBuilder network;
    network.FormSet({.guid = NetworkForms, .title = u"Network", .help = u"Its settings"}, [&] {
        // The reference names form 1 of the storage form set, which is the first form that
        // DriverForms writes by default.
        network.Form(1, u"Network", [&] { network.RefFormSet({.prompt = u"Disks", .id = 0x20}, StorageForms, 1, 0); });
    });
    const HiiHandle from = board.Publish(network);
    const HiiHandle to = board.Publish(DriverForms(StorageForms, u"Storage"));
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);

    const SetupLists& lists = OwnSetupData().Current();
    const auto pageOf = [&](HiiHandle package, std::u16string_view title) -> const SetupPageRecord* {
        for (u32 index = 1; index < lists.pages.size(); ++index)
            if (lists.pages[index].package == package && LoadHiiString(package, lists.pages[index].title) == title)
                return &lists.pages[index];
        return nullptr;
    };
    const SetupPageRecord* referring = pageOf(from, u"Network");
    const SetupPageRecord* storage = pageOf(to, u"Storage");
    ASSERT_TRUE(referring && storage);
    // A page's pageId serves as its index in the page list, here and in the checks below.
    const SetupPage page = lists.Page(referring->pageId);
    ASSERT_EQ(page.ControlCount(), 1u);
    EXPECT_EQ(page.Control(0).refPageIndex, storage->pageId);
    // The way back: the referenced page has the referring page as its parent.
    EXPECT_EQ(storage->parentPageId, referring->pageId);
    ResetFormData();
}

TEST(FormLoading, TheFormsDecideWhetherABoundCheckboxIsTheVariant)
{
    MachineWithForms board;
    const IfrBuilder forms = ProviderForms(true);
    const auto package = forms.FormsPackage().value();
    board.Publish(forms);
    CompiledData compiled(CompiledBlob(CheckboxOffset(package), static_cast<u32>(package.size())));
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    const SetupPage main = OwnSetupData().Current().Page(1);
    ASSERT_EQ(main.ControlCount(), 1u);
    // The blob calls this control a plain Checkbox, so the variant type can only come from the
    // opcode inside the published question's scope.
    EXPECT_EQ(ControlTypeOf(main.Control(0).controlType), ControlType::CheckboxVariant);
    ResetFormData();
}

TEST(FormLoading, CompiledTopLevelPagesCountTowardsTheRootPagesEighthEntry)
{
    MachineWithForms board;
    const IfrBuilder forms = ProviderForms();
    const auto package = forms.FormsPackage().value();
    board.Publish(forms);
    // The compiled top-level page and its entry come first, so the sixth driver's form set is the eighth entry.
    for (u32 driver = 0; driver < 6; ++driver)
        board.Publish(DriverForms({driver + 1, 0, 0, {}}, u"Driver"));
    CompiledData compiled(CompiledBlob(CheckboxOffset(package), static_cast<u32>(package.size())));
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    const SetupPageRecord& root = OwnSetupData().Current().pages[0];
    // The control offsets stand directly behind the page record, as CompiledBlob lays them out. An
    // offset of 0 is a gap, the blank control.
    const auto* offsets = reinterpret_cast<const u32*>(&root + 1);
    std::vector<bool> gaps;
    for (u32 index = 0; index < root.controlCount; ++index)
        gaps.push_back(offsets[index] == 0);
    ASSERT_GE(gaps.size(), 3u);
    // Two gaps stand directly before the last driver's entry.
    EXPECT_EQ(std::vector<bool>(gaps.end() - 3, gaps.end()), (std::vector<bool>{true, true, false}));
    // Seven entries are not gaps: the compiled Main page and the six drivers.
    EXPECT_EQ(std::ranges::count(gaps, false), 7);
    ResetFormData();
}

TEST(FormLoading, TheDefaultsOfADriversQuestionsAreWrittenIntoACopyOfTheValues)
{
    MachineWithForms board;
    IfrBuilder ifr;
    ifr.FormSet({.guid = NetworkForms, .title = u"Network Stack", .help = u"A driver's settings"}, [&] {
        // The engine's fixed variables, which it reads directly, come first.
        for (u16 store = 2; store < 20; ++store)
            ifr.VarStore(store, Guid{.data1 = store}, "Fixed", 2);
        ifr.VarStore(1, NetworkForms, "Config", 8);
        ifr.Form(1, u"Network Stack", [&] {
            for (u16 store = 2; store < 20; ++store)
                ifr.Checkbox({.prompt = u"Fixed",
                              .help = u"A fixed one.",
                              .id = static_cast<QuestionId>(0x100 + store),
                              .varStore = store});
            // The question lies at offset 3 of its store, so a default written to the start of the
            // variable would not pass. The option flagged as default gives 1, and the
            // manufacturing default is a different value, 2.
            ifr.OneOf({.prompt = u"Mode", .help = u"How it runs.", .id = 0x10, .varStore = 1, .offset = 3},
                      IfrNumericSize::Size1, [&] {
                          ifr.Option(u"Off", 0);
                          ifr.Option(u"On", 1, IfrOptionFlags::Default);
                          ifr.Default(2, IfrDefaultManufacturing);
                      });
        });
    });
    board.Publish(ifr);
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    const SetupLists& lists = OwnSetupData().Current();
    u32 config = lists.variables.size();
    for (u32 index = 0; index < lists.variables.size(); ++index) {
        if (lists.variables[index].guid == NetworkForms && VariableName(lists.variables[index]) == u"Config")
            config = index;
    }
    ASSERT_LT(config, lists.variables.size());
    // Guards the setup of the test: with too few variables in front, "Config" would be one that
    // the engine reads directly, and the test would no longer check what it is meant to.
    ASSERT_FALSE(IsDirectVariable(config, lists.variables[config]));
    for (const auto& [manufacturing, expected] : {std::pair{false, u8{1}}, {true, u8{2}}}) {
        VariableCopy copy;
        // A new copy for each round, sized for all variables, so the standard default cannot
        // linger in the manufacturing round.
        ASSERT_EQ(copy.Reset(lists.variables.size()), EFI_SUCCESS);
        ASSERT_EQ(WriteControlDefaults(copy, manufacturing), EFI_SUCCESS);
        // The variable needs at least 4 bytes before byte 3 can be read.
        ASSERT_GE(copy[config].size(), 4u);
        EXPECT_EQ(copy[config][3], expected);
    }
}

}  // namespace
