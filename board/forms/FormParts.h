// What the pieces of the board's forms share: the stores and question ids of the form set, and the writer of the
// questions of "Setup". Each tab of the forms is written by a file of its own; BoardForms.cpp puts them together.
#pragma once

#include <cstring>
#include <memory>

#include "board/forms/BoardForms.h"
#include "platform/NBPlatformData.h"

namespace board_forms {

using PlatformData = NBPlatformDataRecord;
using PlatformConfig = std::array<u8, 4>;

// The stores of the forms.
enum Store : u16 {
    SetupStore = 1,
    TimeoutStore = 2,
    PasswordStore = 3,
    BootOrderStore = 4,
    ExitActionStore = 5,
    LanguageStore = 6,
    LanguageListStore = 7,
    BootCountStore = 8,
    BootOverrideCountStore = 9,
    DriverCountStore = 10,
    DriverOrderStore = 11,
    LegacyGroupCountStore = 12,
    LegacyDeviceCountStore = 13,
    LegacyOrderStore = 14,
    DynamicPagesStore = 15,
    HealthDriverCountStore = 16,
    HealthControllerCountStore = 17,
    PlatformDataStore = 18,
    PlatformConfigStore = 19,
    NetConfigStore = 20,
    RequestMailStore = 21,
};

// A list template: the setup engine makes one control of it for each entry that its tested variable counts.
constexpr u16 ListTemplate = 0xFFFF;

// The password record: the two passwords, encoded as the engine stores them, then whether POST shows the logo.
struct [[gnu::packed]] PasswordRecord {
    std::array<u8, 32> user;
    std::array<u8, 32> administrator;
    u8 quietBoot;
};
static_assert(sizeof(PasswordRecord) == 65);

constexpr u16 MaxBootOptions = 16;

enum Question : QuestionId {
    FirstSetupQuestion = 0x1000,
    TimeoutQuestion = 0x2000,
    UserPasswordQuestion = 0x2001,
    AdministratorPasswordQuestion = 0x2002,
    BootOrderQuestion = 0x2003,
    SystemLanguageQuestion = 0x2004,
    SystemDateQuestion = 0x2005,
    SystemTimeQuestion = 0x2006,
    QuietBootQuestion = 0x2007,
    ExitActionQuestion = 0x2010,
    LanguageListQuestion = 0x2011,
    BootCountQuestion = 0x2012,
    BootOverrideCountQuestion = 0x2013,
    DriverCountQuestion = 0x2014,
    LegacyGroupCountQuestion = 0x2015,
    LegacyDeviceCountQuestion = 0x2016,
    DynamicPagesQuestion = 0x2017,
    HealthDriverCountQuestion = 0x2018,
    HealthControllerCountQuestion = 0x2019,
    BootPriorityQuestion = 0x2020,
    BootOverrideQuestion = 0x2021,
    DriverPriorityQuestion = 0x2022,
    LegacyGroupQuestion = 0x2023,
    LegacyPriorityQuestion = 0x2024,
    DriverFormSetQuestion = 0x2025,
    HealthDriverQuestion = 0x2026,
    HealthControllerQuestion = 0x2027,
    ClearCaseOpenQuestion = 0x2028,
    LoadOptimizedOcQuestion = 0x2029,
    XmpProfilesQuestion = 0x202A,
    PlatformConfigQuestion = 0x202B,
    DiskUpdateQuestion = 0x2030,
    InternetUpdateQuestion = 0x2031,
    SupportRequestQuestion = 0x202F,
    SystemBrowserQuestion = 0x2032,
    DramTweakerQuestion = 0x2033,
    FanTuningQuestion = 0x2034,
    SaveProfileQuestion = 0x2035,
    LoadProfileQuestion = 0x2036,
    SaveProfileFileQuestion = 0x2037,
    LoadProfileFileQuestion = 0x2038,
    CopyDriverQuestion = 0x2039,         // The last of the tools.
    FirstFavoriteSlotQuestion = 0x2040,  // One for each of the eight slots.
    FirstExitQuestion = 0x2100,
};

// The default store of the fans' silent profile, which the Monitor page's reset button applies.
constexpr u16 QuietFansStore = 2;

// A list that the engine fills: the hidden count question, which only gives the engine the count's variable, and
// the control that it repeats for every entry counted there.
void EntryList(IfrBuilder& ifr, QuestionId count, u16 countStore, IfrBody control);
// A question and the store that holds its value.
struct StoredQuestion {
    QuestionId id;
    u16 store;
};
// A list of the places of an order: the engine numbers the places ("Boot Option #%d" for the noun "Boot Option")
// and offers the ordered entries at each; a browser without the list shows the noun alone.
void PlaceList(IfrBuilder& ifr, StoredQuestion count, StoredQuestion place, std::u16string_view noun, IfrText help);
// A list of links, one for each entry, to `form` (0: the entry's own target).
void LinkList(IfrBuilder& ifr, QuestionId count, u16 countStore, const IfrQuestion& link, FormId form);

// Writes the questions of "Setup", each with its defaults taken from the two default records.
class SetupForms {
public:
    explicit SetupForms(IfrBuilder& ifr)
        : ifr_(ifr), standard_(std::make_unique<SetupVariable>()), manufacturing_(std::make_unique<SetupVariable>())
    {
        FillStandardSetupDefaults(*standard_);
        FillManufacturingSetupDefaults(*manufacturing_);
    }

    struct Choice {
        IfrText text;
        u8 value;
    };

    // `more` writes what else the question's scope holds: defaults of other stores, checks.
    QuestionId OneOf(IfrText prompt, IfrText help, usize offset, std::initializer_list<Choice> choices,
                     IfrBody more = {})
    {
        const QuestionId id = Next();
        const u8 standard = Byte(*standard_, offset);
        ifr_.OneOf(Question(prompt, help, id, offset), IfrNumericSize::Size1, [&] {
            for (const Choice& choice : choices)
                ifr_.Option(choice.text, choice.value,
                            choice.value == standard ? IfrOptionFlags::Default : IfrOptionFlags::None);
            ifr_.Default(Byte(*manufacturing_, offset), IfrDefaultManufacturing);
            if (more)
                more();
        });
        return id;
    }

    QuestionId Switch(IfrText prompt, IfrText help, usize offset, IfrBody more = {})
    {
        return OneOf(prompt, help, offset, {{u"Disabled", 0}, {u"Enabled", 1}}, more);
    }

    // The id that the next question will get, for a check that names the question itself.
    QuestionId NextId() const { return static_cast<QuestionId>(FirstSetupQuestion + count_); }

    QuestionId Number(IfrText prompt, IfrText help, usize offset, IfrNumericSize size, IfrRange range,
                      IfrBody more = {})
    {
        const QuestionId id = Next();
        const usize width = usize{1} << std::to_underlying(size);
        ifr_.Numeric(Question(prompt, help, id, offset), size, range, IfrDisplayUintDecimal, [&] {
            ifr_.Default(Value(*standard_, offset, width));
            ifr_.Default(Value(*manufacturing_, offset, width), IfrDefaultManufacturing);
            if (more)
                more();
        });
        return id;
    }

    // A text of at most `characters` characters; it has no default.
    QuestionId Text(IfrText prompt, IfrText help, usize offset, u8 characters)
    {
        const QuestionId id = Next();
        ifr_.String(Question(prompt, help, id, offset), 0, characters);
        return id;
    }

    QuestionId Checkbox(IfrText prompt, IfrText help, usize offset, IfrBody more = {})
    {
        const QuestionId id = Next();
        IfrCheckboxFlags flags = IfrCheckboxFlags::None;
        if (Byte(*standard_, offset))
            flags = flags | IfrCheckboxFlags::Default;
        if (Byte(*manufacturing_, offset))
            flags = flags | IfrCheckboxFlags::DefaultManufacturing;
        ifr_.Checkbox(Question(prompt, help, id, offset), flags, more);
        return id;
    }

private:
    IfrQuestion Question(IfrText prompt, IfrText help, QuestionId id, usize offset) const
    {
        return {.prompt = prompt,
                .help = help,
                .id = id,
                .varStore = SetupStore,
                .offset = static_cast<u16>(offset),
                .flags = IfrQuestionFlags::None};
    }
    QuestionId Next() { return static_cast<QuestionId>(FirstSetupQuestion + count_++); }
    static u8 Byte(const SetupVariable& record, usize offset) { return reinterpret_cast<const u8*>(&record)[offset]; }
    static u64 Value(const SetupVariable& record, usize offset, usize width)
    {
        u64 value = 0;
        std::memcpy(&value, reinterpret_cast<const u8*>(&record) + offset, width);
        return value;
    }

    IfrBuilder& ifr_;
    std::unique_ptr<SetupVariable> standard_;
    std::unique_ptr<SetupVariable> manufacturing_;
    u16 count_ = 0;
};

#define SETUP_OFFSET(field) offsetof(SetupVariable, field)

// The questions that the user may mark as favourites. Each stands on its own page and again on the favourites page,
// where setup shows only the marked ones: the slot table gives both copies, by their prompt, the same slot.
void WriteSpreadSpectrum(SetupForms& setup);
void WriteMemoryProfile(SetupForms& setup);
void WriteMemoryGearDown(SetupForms& setup);
void WriteHyperThreading(SetupForms& setup);
void WriteVirtualization(SetupForms& setup);
void WriteFullScreenLogo(SetupForms& setup);
QuestionId WriteCpuEzOverclock(SetupForms& setup);
void WriteFastBoot(SetupForms& setup);

// The tabs, and the pages behind them.
void WriteMain(IfrBuilder& ifr, SetupForms& setup);
// Puts the version, processor and memory that the board's services describe into the published Main page.
void ShowMachineOnMain(IfrBuilder& ifr, HiiHandle forms);
void WriteTuning(IfrBuilder& ifr, SetupForms& setup);
void WriteFavourites(IfrBuilder& ifr, SetupForms& setup);
void WriteAdvanced(IfrBuilder& ifr, SetupForms& setup);
void WriteAdvancedPages(IfrBuilder& ifr, SetupForms& setup);
void WriteTools(IfrBuilder& ifr, SetupForms& setup);
void WriteMonitor(IfrBuilder& ifr, SetupForms& setup);
void WriteSecurity(IfrBuilder& ifr, SetupForms& setup);
void WriteBoot(IfrBuilder& ifr, SetupForms& setup);
void WriteBootPages(IfrBuilder& ifr);
void WriteExit(IfrBuilder& ifr);

}  // namespace board_forms
