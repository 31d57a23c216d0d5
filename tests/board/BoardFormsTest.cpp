/*
 * Boots a machine in each test and checks the board's setup forms as the engine sees them: stored
 * defaults, parsed pages, texts in every language, and the compiled setup data bound to them.
 * BoardPackage finds the published package list after the boot, and its handle leads to the
 * strings, pages and callbacks. Some tests parse the package into lists of their own; the last two
 * load the shared form data instead, and must reset it at their end.
 */
#include <gtest/gtest.h>
#include <set>

#include "board/FormTexts.h"
#include "board/forms/BoardForms.h"
#include "core/forms/Callback.h"
#include "core/forms/ConditionChecks.h"
#include "core/forms/ControlType.h"
#include "core/forms/IfrQuestions.h"
#include "core/forms/Loading.h"
#include "core/support/ByteReader.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "core/support/Strings.h"
#include "core/variables/ConfigRouting.h"
#include "core/variables/NvarStore.h"
#include "core/variables/OrderQuestions.h"
#include "core/variables/VariableCache.h"
#include "platform/CpuInfo.h"
#include "tests/firmware/Machine.h"

namespace {

// The vendor GUID of the two default stores, StdDefaults and MfgDefaults. The Setup records inside
// them keep SetupVariableGuid.
constexpr Guid DefaultsStoreGuid = "4599D26F-1A11-49B8-B91F-858745CFF824"_guid;

// Takes the record's raw memory, any padding included, so that it can be compared whole with what
// NVRAM holds.
std::vector<u8> Bytes(const SetupVariable& record)
{
    const auto* bytes = reinterpret_cast<const u8*>(&record);
    return {bytes, bytes + sizeof(record)};
}

// The record is value-initialised before `fill` runs, and both sets of defaults come out as
// vectors of the same length, sizeof(SetupVariable).
std::vector<u8> Defaults(void (*fill)(SetupVariable&))
{
    auto record = std::make_unique<SetupVariable>();
    fill(*record);
    return Bytes(*record);
}

// The first half checks what the boot stored. The second calls StoreSetupDefaultsOnFirstBoot again
// on the same machine, with a Setup variable already there, and expects it to be left alone.
TEST(BoardForms, TheFirstBootStoresTheDefaultsAndALaterOneKeepsTheSettings)
{
    Machine machine;
    machine.Boot();
    const auto standard = Defaults(FillStandardSetupDefaults);
    const auto manufacturing = Defaults(FillManufacturingSetupDefaults);
    // If the two sets were equal, the loop below could not tell a store that was filled with the
    // wrong one.
    ASSERT_NE(standard, manufacturing);
    EXPECT_EQ(machine.Nvram().Read(u"Setup", SetupVariableGuid), standard);
    // The default stores read back, record by record, as the engine reads them.
    for (const auto& [name, expected] : {std::pair{u"StdDefaults", standard}, {u"MfgDefaults", manufacturing}}) {
        // A default store is an NVRAM variable whose content is a store in itself: the outer read
        // finds it by name and DefaultsStoreGuid, the inner one finds the Setup record in it.
        const auto store = machine.Nvram().Read(name, DefaultsStoreGuid);
        ASSERT_TRUE(store) << "no default store";
        const auto value = NvarStore(*store).Variable(u"Setup", SetupVariableGuid);
        ASSERT_TRUE(value);
        EXPECT_EQ(std::vector<u8>(value->begin(), value->end()), expected);
    }

    // One changed byte stands for a user's setting. It has to differ from the standard default, or
    // defaults written over it would go unnoticed.
    auto changed = standard;
    changed[offsetof(SetupVariable, csm)] = 1;
    machine.Nvram().Write(u"Setup", SetupVariableGuid, VariableAttributes::StoredForAll, changed);
    // What the next boot does with the forms.
    ASSERT_EQ(StoreSetupDefaultsOnFirstBoot(), EFI_SUCCESS);
    EXPECT_EQ(machine.Nvram().Read(u"Setup", SetupVariableGuid), changed);
}

// The board's package list, found as the engine finds every other.
struct BoardPackage {
    // Stays null when no list matches, which the tests check before they use the package.
    HiiHandle handle = nullptr;
    FormPackageEntry entry;

    // Needs a machine that has booted, since it searches the lists that are published by then. The
    // check is an EXPECT because an ASSERT returns from its function, which a constructor does not
    // allow; the tests' own check of the handle stops them instead.
    BoardPackage()
    {
        EXPECT_EQ(LocateHiiProtocols(), EFI_SUCCESS);
        for (HiiHandle list : ListPackageLists()) {
            auto package = GetFormPackage(list);
            // A package list may hold no forms at all, strings only for instance, and is passed
            // over.
            if (!package)
                continue;
            // The form set is read directly behind the package header. Its GUID is what tells the
            // board's list from those of other drivers.
            const auto formSet = ReadAt<EfiIfrFormSet>(package->View(), sizeof(EfiHiiPackageHeader));
            if (formSet && formSet->guid == BoardFormSetGuid) {
                handle = list;
                entry.package = package;
                entry.handle = list;
            }
        }
    }
};

// Parses the published package into lists of the test's own, so nothing shared needs a reset
// afterwards. The checks then go from the form set's class to the tabs, the help texts and the
// kinds of control.
TEST(BoardForms, EightTabsInTheirOrderUnderOneFormSetOfClassOne)
{
    Machine machine;
    machine.Boot();
    BoardPackage board;
    ASSERT_NE(board.handle, nullptr);
    // Fills in the class and subclass of the entry from its package; both are compared only after
    // this call.
    ScanClassSubclass(board.entry);
    EXPECT_EQ(board.entry.formSetClass, BoardFormSetClass);
    EXPECT_EQ(board.entry.subclass, BoardFormSetSubclass);

    // The engine's own parser takes every form.
    FormLists lists;
    FormParseSettings settings;
    // A blank control record is stored before the parser runs, so that the parsed controls follow
    // it.
    ASSERT_EQ(StatusOf(lists.StoreControl(BytesOf(SetupControlRecord{}))), EFI_SUCCESS);
    FormParser parser(lists, settings);
    ASSERT_EQ(parser.ParseFormPackage(board.entry.package->View(), board.handle), EFI_SUCCESS);

    // The tabs are the references of the root form, in their order.
    std::vector<std::u16string> tabs;
    // Pages count from 1 here, and the root form has to be the first: the tabs are read from its
    // controls.
    ASSERT_EQ(lists.Page(1).formId, BoardForm::Root);
    for (u32 index = 0; index < lists.Page(1).controlCount; ++index) {
        const SetupControlRecord& control = lists.PageControl(1, index);
        // A control that leads to no page has NoPage here and is no tab. For the others the tab's
        // name is the title of the page they lead to, not the control's own prompt.
        if (control.refPageIndex != NoPage)
            tabs.push_back(LoadHiiString(board.handle, lists.Page(control.refPageIndex).title));
    }
    EXPECT_EQ(tabs, (std::vector<std::u16string>{u"Main", u"Tuning", u"Advanced", u"Tools", u"Monitor", u"Security",
                                                 u"Boot", u"Exit"}));
    // Every control has help; checks show only their message.
    usize withoutHelp = 0;
    // Counts over all pages instead of stopping at the first control without help.
    for (u32 page = 1; page < lists.PageCount(); ++page) {
        for (u32 index = 0; index < lists.Page(page).controlCount; ++index) {
            const SetupControlRecord& control = lists.PageControl(page, index);
            // Only the low twelve bits tell the kind: 0x1008 and 0x0008 both count as 8.
            const auto type = control.controlType & 0x0FFF;
            const bool check = type == std::to_underlying(ControlType::InconsistentIf) ||
                               type == std::to_underlying(ControlType::NoSubmitIf);
            // The low 16 bits of `help` are the string's id, and 0 means that there is none. Types
            // 8 and 3 are exempt, as the checks are.
            if (type != 8 && type != 3 && !check && (control.help & 0xFFFF) == 0)
                ++withoutHelp;
        }
    }
    EXPECT_EQ(withoutHelp, 0u);

    // Every kind of control that setup shows has a place on the board.
    std::set<ControlType> types;
    // A set is enough, because one control of a kind anywhere on the board satisfies the check
    // below.
    for (u32 page = 1; page < lists.PageCount(); ++page) {
        for (u32 index = 0; index < lists.Page(page).controlCount; ++index)
            types.insert(ControlTypeOf(lists.PageControl(page, index).controlType));
    }
    using enum ControlType;
    // Tests in one direction only: each listed kind must occur, while a kind that is not listed
    // goes unnoticed. A new kind of control has to be added here by hand.
    for (const ControlType type : {Reference, Text, Date, Time, OneOf, Subtitle, InconsistentIf, Checkbox, Numeric,
                                   Password, OrderedList, String, NoSubmitIf, Action, ResetButton, CheckboxVariant})
        EXPECT_TRUE(types.contains(type)) << "no control of type " << std::to_underlying(type);
}

// Works in two steps: first the source texts against the translation table, without a machine,
// then a few samples from the list that a booted machine publishes.
TEST(BoardForms, EveryTextReadsInEveryLanguageOfSetup)
{
    IfrBuilder ifr;
    // Writing the forms collects their texts in the builder, so a text added to the forms is
    // checked without a change here.
    WriteBoardForms(ifr);
    std::vector<std::u16string> untranslated;
    for (const std::u16string_view text : ifr.Texts()) {
        // The first language is left out, since the texts themselves are written in it and need no
        // translation.
        for (const std::string_view language : std::span(BoardFormLanguages).subspan(1)) {
            // An empty translation means a missing one. The text is noted with its language, and
            // widening the tag character by character works because it is ASCII.
            if (TranslateBoardText(text, language).empty())
                untranslated.push_back(std::u16string(text) + u" (" + std::u16string(language.begin(), language.end()) +
                                       u")");
        }
    }
    // Compared with an empty list rather than by count, so that a failure prints the texts that
    // lack a translation.
    EXPECT_EQ(untranslated, std::vector<std::u16string>{});

    // The published list carries a string package for each language, which the database answers from.
    Machine machine;
    machine.Boot();
    BoardPackage board;
    ASSERT_NE(board.handle, nullptr);
    // The whole string is compared, so the order of the languages matters as well. A missing
    // answer becomes an empty string and fails here.
    EXPECT_EQ(GetSupportedLanguages(board.handle).value_or(""), "en-US;es-ES;de-DE;ru-RU;ko-KR;ja-JP;zh-chs;zh-cht");
    const auto formSet = ReadAt<EfiIfrFormSet>(board.entry.package->View(), sizeof(EfiHiiPackageHeader));
    ASSERT_TRUE(formSet);
    EXPECT_EQ(FindHiiStringIn(board.handle, formSet->formSetTitle, "de-DE"), u"Setup");
    EXPECT_EQ(FindHiiStringIn(board.handle, formSet->help, "ja-JP"), u"マザーボードの設定です。");
    EXPECT_EQ(FindHiiStringIn(board.handle, formSet->help, "en-US"), u"The board's settings.");
}

// The forms are written with placeholders such as "Unknown version". The test looks up what the
// published strings hold under the same ids once the machine has booted.
TEST(BoardForms, TheMainPageShowsTheVersionProcessorAndMemoryThatTheServicesDescribe)
{
    Machine machine;
    machine.Boot();
    BoardPackage board;
    ASSERT_NE(board.handle, nullptr);
    auto* cpu = FindProtocol<CpuInfoProtocol>();
    ASSERT_NE(cpu, nullptr);
    CpuInfoRecord* processor = nullptr;
    ASSERT_EQ(cpu->GetInfo(cpu, 0, &processor), EFI_SUCCESS);
    // With an empty brand string the comparison below would prove nothing about the processor row.
    ASSERT_NE(std::string_view(processor->brandString), "");

    // The forms give these rows the same ids at every writing.
    IfrBuilder ifr;
    WriteBoardForms(ifr);
    // Interning the placeholder in a fresh writing of the forms gives its string id, and that id
    // is then read from the published list. "Unknown amount" leads in this way to "1024 MB". A
    // string that is not found reads as "(none)", which matches no expected value.
    const auto shown = [&](std::u16string_view placeholder, std::string_view language) {
        return FindHiiStringIn(board.handle, ifr.Intern(IfrText(placeholder)), language).value_or(u"(none)");
    };
    EXPECT_EQ(shown(u"Unknown version", "de-DE"), u"P1.20");
    EXPECT_EQ(shown(u"Unknown processor", "ja-JP"), AsciiToUnicode(processor->brandString));
    EXPECT_EQ(shown(u"Unknown amount", "en-US"), u"1024 MB");
    // The unit is translated along with the rest: the Russian text ends in Cyrillic letters,
    // though they look much like the Latin ones above.
    EXPECT_EQ(shown(u"Unknown amount", "ru-RU"), u"1024 МБ");
}

// Goes the way of the setup engine: the parsed variable record says where a setting is stored, and
// the extract and route calls carry its bytes. NVRAM is read directly at the end to confirm the
// write.
TEST(BoardForms, ASettingIsReadAndWrittenThroughTheBoardsConfigAccess)
{
    Machine machine;
    machine.Boot();
    {
        BoardPackage board;
        ASSERT_NE(board.handle, nullptr);
        FormLists lists;
        FormParseSettings settings;
        ASSERT_EQ(StatusOf(lists.StoreControl(BytesOf(SetupControlRecord{}))), EFI_SUCCESS);
        FormParser parser(lists, settings);
        ASSERT_EQ(parser.ParseFormPackage(board.entry.package->View(), board.handle), EFI_SUCCESS);
        std::optional<SetupVariableRecord> setup;
        for (u32 index = 0; index < lists.VariableCount(); ++index) {
            // The name is compared too, because the GUID alone is not enough: TvxCaseOpened, in a
            // later test, is stored under the same one.
            if (lists.Variable(index).guid == SetupVariableGuid && VariableName(lists.Variable(index)) == u"Setup")
                setup = lists.Variable(index);
        }
        ASSERT_TRUE(setup);

        // Asks for a single byte, the first of the fan settings, and expects its default of 2.
        const auto before = ExtractVariableConfig(*setup, offsetof(SetupVariable, fans), 1);
        ASSERT_TRUE(before);
        EXPECT_EQ(std::vector<u8>(before->begin(), before->end()), std::vector<u8>{2});

        // The route call takes the whole record, so the test starts from the stored bytes and
        // changes one; the other settings are written back as they were.
        auto value = machine.Nvram().Read(u"Setup", SetupVariableGuid).value();
        value[offsetof(SetupVariable, fans)] = 4;
        ASSERT_EQ(RouteVariableConfig(*setup, value), EFI_SUCCESS);
    }
    // In NVRAM, where the next boot finds it.
    EXPECT_EQ(machine.Nvram().Read(u"Setup", SetupVariableGuid)->at(offsetof(SetupVariable, fans)), 4);
}

// Checks the positions that the engine relies on: pages and variables at fixed indexes, and the
// special controls with their keys. Moving a form or a variable store can fail here even when
// every form still parses.
TEST(BoardForms, TheCompiledSetupDataIsBoundToTheFormsThatTheBoardPublishes)
{
    Machine machine;
    machine.Boot();
    // The driver took its setup data from the volume, compiled from the very forms that the board published.
    ASSERT_GT(OwnSetupData().Static().pages.size(), 1u);
    BoardPackage board;
    ASSERT_NE(board.handle, nullptr);
    // Has to run before the lists are read, because the checks below are on the loaded forms, not
    // on the static data alone.
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    {
        // Our own form set is bound, not parsed again, so it counts among no other driver's.
        EXPECT_EQ(Forms().DynamicPages(), 0u);
        const SetupLists& lists = OwnSetupData().Current();
        std::vector<std::u16string> tabs;
        // Page 0 is passed over, as in the parsed lists. The loaded lists may hold pages of other
        // drivers too, so each page is matched to the board by its package handle.
        for (u32 index = 1; index < lists.pages.size(); ++index) {
            const SetupPage page = lists.Page(index);
            if (page.Record().package != board.handle)
                continue;
            for (u32 control = 0; control < page.ControlCount(); ++control) {
                const SetupControlRecord& record = page.Control(control);
                // Not every control has a question. Where there is one, an opcode must be found at
                // it, or the compiled data and the published forms do not belong together.
                if (record.question)
                    EXPECT_TRUE(IfrOpAt(record.question)) << "a control of page " << index << " points nowhere";
            }
            if (page.Record().formId == BoardForm::Root) {
                for (u32 control = 0; control < page.ControlCount(); ++control) {
                    if (page.Control(control).refPageIndex != NoPage)
                        tabs.push_back(
                            LoadHiiString(board.handle, lists.pages[page.Control(control).refPageIndex].title));
                }
            }
        }
        EXPECT_EQ(tabs.size(), 8u);
        // The favourites page, and the page that it returns to, where the easy mode expects them.
        EXPECT_EQ(lists.pages[3].formId, BoardForm::Favourites);
        // Page 5 is the one that the favourites page returns to.
        EXPECT_EQ(lists.pages[5].formId, BoardForm::Main);
        EXPECT_EQ(FieldText(std::span<const char16_t>(lists.variables[0].name)), u"Setup");
        EXPECT_EQ(FieldText(std::span<const char16_t>(lists.variables[18].name)), u"DynamicPageCount");
        // The questions of the fixed variables store into them.
        std::vector<std::u16string> prompts(24);
        for (u32 index = 1; index < lists.pages.size(); ++index) {
            const SetupPage page = lists.Page(index);
            for (u32 control = 0; control < page.ControlCount(); ++control) {
                const SetupControlRecord& record = page.Control(control);
                // Variable 0 is Setup itself, which holds the ordinary settings, so it is left
                // out, and so are subtitles. When several controls share a variable the last one's
                // prompt stays.
                if (page.Record().package == board.handle && record.variableIndex < prompts.size() &&
                    record.variableIndex != 0 && ControlTypeOf(record.controlType) != ControlType::Subtitle)
                    prompts[record.variableIndex] = LoadHiiString(board.handle, static_cast<StringId>(record.prompt));
            }
        }
        EXPECT_EQ(prompts[1], u"System Language");
        EXPECT_EQ(prompts[2], u"Boot Timeout");
        EXPECT_EQ(prompts[7], u"Boot Order");

        // The exit page's entries are exit actions, each of its key; the lists are templates of their kinds.
        std::vector<u16> keys;
        // Filled in the order of pages and controls, which the expected lists below have to
        // follow.
        std::vector<std::pair<SpecialKind, std::u16string>> templates;
        std::vector<std::pair<u16, u32>> access;
        for (u32 index = 1; index < lists.pages.size(); ++index) {
            const SetupPage page = lists.Page(index);
            if (page.Record().package != board.handle)
                continue;
            for (u32 control = 0; control < page.ControlCount(); ++control) {
                const SetupControlRecord& record = page.Control(control);
                // Must start as null for every control: it is set through the pointer only when
                // the control is special, and the branches below depend on that.
                const SpecialControlRecord* special = nullptr;
                const u16 value = GetConditionCompareValue(record, &special);
                // Sorts each control into one of three kinds: an exit action on the exit page
                // gives its key, a special control with the value 0xFFFF is a template, and any
                // other control must not be special at all.
                if (special && special->kind == SpecialKind::ExitAction && page.Record().formId == BoardForm::Exit)
                    keys.push_back(value);
                else if (special && value == 0xFFFF)
                    templates.emplace_back(special->kind,
                                           LoadHiiString(board.handle, static_cast<StringId>(record.prompt)));
                else
                    EXPECT_EQ(special, nullptr) << "page " << index << " control " << control;
                // Bits 1 and 2 of the flags are the access level: flags of 4 give 2, flags of 6
                // give 3. Controls with level 0 are not noted, so the list holds just the
                // restricted ones.
                if (const u32 bits = (std::to_underlying(record.flags) >> 1) & 3)
                    access.emplace_back(value, bits);
            }
        }
        // The keys run from 1 to 7 in the order of the page, without a gap or a repeat.
        EXPECT_EQ(keys, (std::vector<u16>{1, 2, 3, 4, 5, 6, 7}));
        using enum SpecialKind;
        // The prompts still hold their "%d", as these are the templates and not the entries made
        // from them.
        EXPECT_EQ(templates, (std::vector<std::pair<SpecialKind, std::u16string>>{
                                 {SpecialClassPage, u"Device Settings"},
                                 {LanguageList, u"System Language"},
                                 {BootOption, u"Boot Option #%d"},
                                 {BootOption, u"Boot Option"},
                                 {HealthDriver, u"Driver"},
                                 {HealthController, u"Controller"},
                                 {DriverOrder, u"Driver Option #%d"},
                                 {LegacyDeviceGroup, u"Legacy Devices"},
                                 {LegacyDeviceGroup, u"Device #%d"},
                             }));
        // Only an administrator loads the defaults; a user does not see the user defaults.
        EXPECT_EQ(access, (std::vector<std::pair<u16, u32>>{{5, 2}, {6, 3}, {7, 3}}));
        // What the lists count sits at the indexes that the engine reads them at.
        const auto nameOf = [&](u32 index) {
            return FieldText(std::span<const char16_t>(lists.variables[index].name));
        };
        EXPECT_EQ(nameOf(11), u"BootManager");
        EXPECT_EQ(nameOf(12), u"BootNowCount");
        EXPECT_EQ(nameOf(15), u"TvxLegacyDeviceCount");
        EXPECT_TRUE(Has(lists.variables[15].flags, VariableFlags::CacheOnly));
        EXPECT_EQ(nameOf(22), u"DriverManager");
        // This one is identified by its GUID, the others around it by their names.
        EXPECT_EQ(lists.variables[8].guid, LegacyOrderVariableGuid) << "the boot manager's LegacyDevOrder";
        EXPECT_EQ(nameOf(23), u"DriverOrder");
    }
    // The form data and the setup data are shared by all tests in the process and outlive this
    // machine, whose package handles they contain. They are reset after the block, since `lists`
    // refers into them.
    ResetFormData();
    OwnSetupData() = SetupData();
}

// Runs the two kinds of button in turn. The fan button loads a default store into the variable
// cache and leaves NVRAM alone, while the case action calls the board's own callback, which writes
// NVRAM.
TEST(BoardForms, TheMonitorPagesButtonsActOnTheFansAndTheCaseLatch)
{
    Machine machine;
    machine.Boot();
    BoardPackage board;
    ASSERT_NE(board.handle, nullptr);
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    {
        // Frees the cache and its snapshot when the block is left, also when a failed ASSERT
        // returns early. At the normal end this happens before the form data is reset.
        struct CacheTakenDown {
            ~CacheTakenDown()
            {
                VariableCache().Free();
                VariableCache().FreeSnapshot();
            }
        } takenDown;
        // Must come before `fans` is called, which reads from the cache and not from NVRAM.
        ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
        const SetupLists& lists = OwnSetupData().Current();
        const SetupControlRecord* quietFans = nullptr;
        QuestionId clearCase = 0;
        for (u32 index = 1; index < lists.pages.size(); ++index) {
            const SetupPage page = lists.Page(index);
            // The package is tested in the loop's condition, so a page of another driver runs no
            // round at all.
            for (u32 control = 0; page.Record().package == board.handle && control < page.ControlCount(); ++control) {
                const SetupControlRecord& record = page.Control(control);
                // The last control of each kind is the one kept, so a second reset button or
                // action on the board would change what this test presses.
                if (ControlTypeOf(record.controlType) == ControlType::ResetButton)
                    quietFans = &record;
                if (ControlTypeOf(record.controlType) == ControlType::Action)
                    clearCase = record.questionId;
            }
        }
        ASSERT_NE(quietFans, nullptr);
        // Reads the first byte of every header's FanSettings, its mode, from variable 0, which is
        // Setup. Header 2, for example, is at the start of `fans` plus twice the size of one
        // record. The check inside is an EXPECT because an ASSERT cannot return from a function
        // that gives a value.
        const auto fans = [] {
            std::vector<u8> modes;
            for (usize fan = 0; fan < FanHeaderCount; ++fan) {
                u8 mode = 0;
                EXPECT_EQ(VariableCache().ReadValue(
                              0, static_cast<u32>(offsetof(SetupVariable, fans) + fan * sizeof(FanSettings)),
                              MutableBytesOf(mode)),
                          EFI_SUCCESS);
                modes.push_back(mode);
            }
            return modes;
        };
        EXPECT_EQ(fans(), std::vector<u8>(FanHeaderCount, 2));
        // Takes every fan from mode 2 to mode 1; the modes are compared before and after, so a
        // button without effect would show.
        EXPECT_EQ(ApplyDefaultStoreToPage(*quietFans, 2), EFI_SUCCESS);
        EXPECT_EQ(fans(), std::vector<u8>(FanHeaderCount, 1)) << "the silent profile, in the cache only";
        EXPECT_EQ(machine.Nvram().Read(u"Setup", SetupVariableGuid)->at(offsetof(SetupVariable, fans)), 2);

        // The chassis latch is the board's own: the action's callback clears it.
        ASSERT_NE(clearCase, 0);
        // The latch is set by hand first, so that the 0 read at the end can only come from the
        // callback.
        machine.Nvram().Write(u"TvxCaseOpened", SetupVariableGuid, VariableAttributes::StoredForAll,
                              std::vector<u8>{1});
        // The action needs no input, so the value passed along is all zero.
        EfiIfrTypeValue value{};
        EXPECT_EQ(
            CallConfigAccessCallback(board.handle, clearCase, IfrValueType::Action, &value, BrowserAction::Changed),
            EFI_SUCCESS);
        EXPECT_EQ(machine.Nvram().Read(u"TvxCaseOpened", SetupVariableGuid), std::vector<u8>{0});
    }
    // Without this the next test in the process would start with the pages of a machine that is
    // gone.
    ResetFormData();
    OwnSetupData() = SetupData();
}

}  // namespace
