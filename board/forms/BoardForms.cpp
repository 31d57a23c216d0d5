#include "board/forms/BoardForms.h"

#include <algorithm>
#include <cstring>

#include "ToolProtocols.h"
#include "board/DebugLog.h"
#include "board/FormTexts.h"
#include "board/services/BootDeviceListHost.h"
#include "core/support/DevicePath.h"
#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Nvram.h"
#include "core/support/Protocols.h"
#include "core/variables/NvarStore.h"
#include "platform/MemoryTweak.h"
#include "platform/NBPlatformData.h"
#include "platform/UpdateEngine.h"
#include "tools/fans/FanTuning.h"
#include "uefi/DriverHealth.h"
#include "uefi/FormBrowser2.h"
#include "uefi/HiiConfigAccess.h"
#include "uefi/HiiConfigRouting.h"
#include "uefi/HiiDatabase.h"
#include "update/internet/InternetUpdate.h"
#include "update/support/SupportRequest.h"

namespace {

constexpr Guid BoardPackageListGuid = "2F8E5A71-4C3B-4D6E-9A0F-1B2C3D4E5F60"_guid;
constexpr Guid PasswordGuid = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid;
// The variable whose questions' conditions make a control an exit action (the special-control list names it).
constexpr Guid ExitActionGuid = "3A6E1C5F-8B24-4D97-A0E3-5F1B7C9D2E48"_guid;
constexpr Guid DefaultsStoreGuid = "4599D26F-1A11-49B8-B91F-858745CFF824"_guid;
// The variables whose first word the lists of the pages count. Each is keyed in the setup data's special-control
// list, so that a control whose condition tests one of them is a template of that list.
constexpr Guid BootManagerGuid = "B4909CF3-7B93-4751-9BD8-5BA8220B9BB2"_guid;
constexpr Guid BootNowCountGuid = "052E6EB0-F240-42C5-8309-45874545C6B4"_guid;
constexpr Guid DriverManagerGuid = "C0B4FB05-15E5-4588-9FE9-B3D39C067715"_guid;
constexpr Guid LegacyOrderGuid = "A56074DB-65FE-45F7-BD21-2D2BDD8E9652"_guid;
constexpr Guid DynamicPagesGuid = "B63BF800-F267-4F55-9217-E97FB3B69846"_guid;
constexpr Guid HealthControllersGuid = "58279C2D-FB19-466E-B42E-CD437016DC25"_guid;
constexpr Guid LanguageListGuid = "6D1A2F3B-4C5E-4F70-8192-A3B4C5D6E7F8"_guid;
constexpr Guid HealthDriversGuid = "7E2B3A4C-5D6F-4081-92A3-B4C5D6E7F809"_guid;

constexpr NvVariable SetupNv{u"Setup", SetupVariableGuid};
constexpr NvVariable StdDefaultsNv{u"StdDefaults", DefaultsStoreGuid};
constexpr NvVariable MfgDefaultsNv{u"MfgDefaults", DefaultsStoreGuid};
// The chipset's records that the forms keep beside "Setup".
constexpr NvVariable PlatformDataNv{u"NBPlatformData", SetupVariableGuid};
constexpr NvVariable PlatformConfigNv{u"TorvexPlatformConfig", SetupVariableGuid};
using PlatformData = NBPlatformDataRecord;
using PlatformConfig = std::array<u8, 4>;

// The chassis's intrusion latch: set when the case was opened, cleared from the Monitor page.
constexpr NvVariable CaseOpenedNv{u"TvxCaseOpened", SetupVariableGuid};
constexpr NvVariable HealthDriverCountNv{u"TvxHealthDriverCount", HealthDriversGuid,
                                         VariableAttributes::BootServiceAccess};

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

// The question that a list's template tests: never shown, it only gives the engine the count's variable.
void CountQuestion(IfrBuilder& ifr, QuestionId id, u16 store, IfrNumericSize size)
{
    ifr.SuppressIf(
        [&] { ifr.True(); },
        [&] {
            ifr.Numeric(
                {.prompt = u"Entries", .help = u"How many entries the list shows.", .id = id, .varStore = store}, size,
                {.minimum = 0, .maximum = 0xFFFF, .step = 1});
        });
}

// A control that the engine repeats for every entry that the count question counts.
void ListTemplateOf(IfrBuilder& ifr, QuestionId count, IfrBody control)
{
    ifr.SuppressIf([&] { ifr.EqIdVal(count, ListTemplate); }, control);
}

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
void WriteSpreadSpectrum(SetupForms& setup)
{
    setup.OneOf(u"Spread Spectrum", u"Spreads the clock's frequency to lower its emissions.",
                SETUP_OFFSET(spreadSpectrum),
                {{u"Auto", 0}, {u"0.25%", 1}, {u"0.5%", 3}, {u"1.0%", 4}, {u"Disabled", 5}});
}

void WriteMemoryProfile(SetupForms& setup)
{
    setup.OneOf(u"Extreme Memory Profile", u"Runs the memory at a profile that its modules describe.",
                SETUP_OFFSET(xmpProfile), {{u"Auto", 0}, {u"Profile 1", 1}, {u"Profile 2", 2}});
}

void WriteMemoryGearDown(SetupForms& setup)
{
    setup.Switch(u"Memory Gear Down", u"Lets the memory controller run at half the command rate.",
                 SETUP_OFFSET(memoryGearDown));
}

void WriteHyperThreading(SetupForms& setup)
{
    setup.Switch(u"Hyper-Threading", u"Runs two threads on each core.", SETUP_OFFSET(hyperThreading));
}

void WriteVirtualization(SetupForms& setup)
{
    setup.Switch(u"Virtualization", u"Offers the processor's virtualization to a hypervisor.",
                 SETUP_OFFSET(virtualization));
}

void WriteFullScreenLogo(SetupForms& setup)
{
    setup.Switch(u"Full Screen Logo", u"Shows the logo rather than the POST messages.", SETUP_OFFSET(logo));
}

QuestionId WriteCpuEzOverclock(SetupForms& setup)
{
    return setup.Switch(u"CPU EZ Overclock", u"Raises the processor's clock by a tested step.",
                        SETUP_OFFSET(cpuEzOverclock));
}

void WriteFastBoot(SetupForms& setup)
{
    setup.Switch(u"Fast Boot", u"Skips the devices that the boot does not need.", SETUP_OFFSET(fastBoot));
}

struct FavouriteQuestion {
    const char16_t* prompt;
    void (*write)(SetupForms& setup);
};

constexpr std::array<FavouriteQuestion, BoardFavouriteSlotCount> FavouriteQuestions{{
    {u"Spread Spectrum", WriteSpreadSpectrum},
    {u"Extreme Memory Profile", WriteMemoryProfile},
    {u"Memory Gear Down", WriteMemoryGearDown},
    {u"Hyper-Threading", WriteHyperThreading},
    {u"Virtualization", WriteVirtualization},
    {u"Full Screen Logo", WriteFullScreenLogo},
    {u"Fast Boot", WriteFastBoot},
    {u"CPU EZ Overclock", [](SetupForms& setup) { static_cast<void>(WriteCpuEzOverclock(setup)); }},
}};

constinit std::array<FavoriteSlotRow, BoardFavouriteSlotCount> favouriteSlots{};

void WriteFavourites(IfrBuilder& ifr, SetupForms& setup)
{
    ifr.Form(BoardForm::Favourites, u"My Favorites", [&] {
        ifr.Subtitle(u"My Favorites", u"The settings that you marked as favourites.");
        for (u16 slot = 0; slot < FavouriteQuestions.size(); ++slot) {
            const FavouriteQuestion& question = FavouriteQuestions[slot];
            question.write(setup);
            favouriteSlots[slot] = {ifr.Intern(IfrText(std::u16string_view(question.prompt))), slot};
        }
    });
}

void WriteMain(IfrBuilder& ifr, SetupForms& setup)
{
    ifr.Form(BoardForm::Main, u"Main", [&] {
        ifr.Subtitle(u"System Overview");
        ifr.Text(u"BIOS Version", u"The version of the firmware on the flash chip.", u"TVX-B760 1.04");
        ifr.Text(u"Processor", u"The processor in the socket.", u"Detected at boot");
        ifr.Text(u"Total Memory", u"The memory that the firmware found.", u"Detected at boot");
        setup.Text(u"Asset Tag", u"Your own label for this machine, which inventory tools read.",
                   SETUP_OFFSET(assetTag), 15);
        // The value is the language's place in the setup's language list; the engine stores its code. The engine
        // builds the options from that list: the ones written here are what a browser without the list shows.
        CountQuestion(ifr, LanguageListQuestion, LanguageListStore, IfrNumericSize::Size2);
        ListTemplateOf(ifr, LanguageListQuestion, [&] {
            ifr.OneOf({.prompt = u"System Language",
                       .help = u"Chooses the language of the setup screens.",
                       .id = SystemLanguageQuestion,
                       .varStore = LanguageStore},
                      IfrNumericSize::Size2, [&] {
                          constexpr const char16_t* languages[] = {u"English", u"Español", u"Deutsch",  u"Русский",
                                                                   u"한국어",  u"日本語",  u"简体中文", u"繁體中文"};
                          for (u16 index = 0; index < std::size(languages); ++index)
                              ifr.Option(IfrText(std::u16string_view(languages[index])), index,
                                         index == 0 ? IfrOptionFlags::Default : IfrOptionFlags::None);
                      });
        });
        ifr.Date(
            {.prompt = u"System Date", .help = u"Sets the date of the real-time clock.", .id = SystemDateQuestion});
        ifr.Time(
            {.prompt = u"System Time", .help = u"Sets the time of the real-time clock.", .id = SystemTimeQuestion});
    });
}

void WriteTuning(IfrBuilder& ifr, SetupForms& setup)
{
    ifr.Form(BoardForm::Tuning, u"Tuning", [&] {
        ifr.Subtitle(u"Overclocking");
        const QuestionId ezOverclock = WriteCpuEzOverclock(setup);
        ifr.GrayoutIf([&] { ifr.EqIdVal(ezOverclock, 1); },
                      [&] {
                          setup.Number(u"Base Clock (x100 kHz)",
                                       u"The base clock of the processor; 0 keeps the default.",
                                       SETUP_OFFSET(baseClock), IfrNumericSize::Size2,
                                       {.minimum = 0, .maximum = 1500, .step = 1}, [&] {
                                           // Below 80 MHz the processor does not start.
                                           ifr.InconsistentIf(u"The base clock is 0 or from 800 to 1500.", [&] {
                                               ifr.This().Uint16(0).Op(IfrOpcode::Equal).Not();
                                               ifr.This().Uint16(800).Op(IfrOpcode::LessThan).And();
                                           });
                                       });
                      });
        WriteSpreadSpectrum(setup);
        // The overclocking driver's tested settings, which the easy mode's CPU EZ OC switch asks for.
        ifr.Checkbox({.prompt = u"Load Optimized CPU OC Setting",
                      .help = u"Loads the overclocking settings that this board was tested with.",
                      .id = LoadOptimizedOcQuestion,
                      .varStore = SetupStore,
                      .offset = static_cast<u16>(SETUP_OFFSET(optimizedOcRequest)),
                      .flags = IfrQuestionFlags::Callback},
                     IfrCheckboxFlags::None);
        ifr.Subtitle(u"Memory");
        // The chipset's records take part in the forms through questions that nobody sees.
        ifr.SuppressIf(
            [&] { ifr.True(); },
            [&] {
                ifr.Numeric({.prompt = u"XMP Profiles",
                             .help = u"The extended profiles that the modules describe.",
                             .id = XmpProfilesQuestion,
                             .varStore = PlatformDataStore,
                             .offset = offsetof(PlatformData, xmpProfile1)},
                            IfrNumericSize::Size2, {.minimum = 0, .maximum = 0xFFFF, .step = 1}, IfrDisplayUintDecimal);
                ifr.Numeric({.prompt = u"Platform Configuration",
                             .help = u"The storage controllers' configuration.",
                             .id = PlatformConfigQuestion,
                             .varStore = PlatformConfigStore,
                             .offset = 0},
                            IfrNumericSize::Size1, {.minimum = 0, .maximum = 0xFF, .step = 1}, IfrDisplayUintDecimal);
            });
        WriteMemoryProfile(setup);
        WriteMemoryGearDown(setup);
    });
}

namespace AdvancedForm {
constexpr FormId Cpu = 10300;
constexpr FormId Devices = 10301;
constexpr FormId Storage = 10302;
constexpr FormId DriverHealth = 10303;
constexpr FormId HealthControllers = 10304;
}  // namespace AdvancedForm

void WriteAdvanced(IfrBuilder& ifr, SetupForms& setup)
{
    using namespace AdvancedForm;
    ifr.Form(BoardForm::Advanced, u"Advanced", [&] {
        ifr.Ref({.prompt = u"CPU Configuration", .help = u"The processor's features."}, Cpu);
        ifr.Ref({.prompt = u"Onboard Devices", .help = u"The devices on the board."}, Devices);
        ifr.Ref({.prompt = u"Storage Configuration", .help = u"The SATA and NVMe controllers."}, Storage);
        setup.Switch(u"CSM Support", u"Starts legacy option ROMs and boots legacy operating systems.",
                     SETUP_OFFSET(csm));
        setup.Switch(u"High-Resolution Console", u"Shows the text console at 1920 pixels wide.",
                     SETUP_OFFSET(highResolutionConsole));
        setup.Switch(u"Above 4G Decoding", u"Maps device memory above 4 GB.", SETUP_OFFSET(aboveFourGDecoding));
        ifr.Ref({.prompt = u"Driver Health", .help = u"The state of the drivers that report it, and their repair."},
                DriverHealth);
        // One entry for each form set of another driver: a network card, a RAID controller, Secure Boot.
        ifr.Subtitle(u"Device Configuration");
        CountQuestion(ifr, DynamicPagesQuestion, DynamicPagesStore, IfrNumericSize::Size2);
        ListTemplateOf(ifr, DynamicPagesQuestion, [&] {
            ifr.Ref({.prompt = u"Device Settings",
                     .help = u"The settings that a device's driver offers.",
                     .id = DriverFormSetQuestion},
                    0);
        });
    });
}

// The pages behind the Advanced tab, which come after the tabs, so that these keep their page indexes.
void WriteAdvancedPages(IfrBuilder& ifr, SetupForms& setup)
{
    using namespace AdvancedForm;
    ifr.Form(Cpu, u"CPU Configuration", [&] {
        WriteHyperThreading(setup);
        const QuestionId turbo =
            setup.Switch(u"Turbo Boost", u"Lets the cores run faster while they can.", SETUP_OFFSET(turboBoost));
        ifr.SuppressIf([&] { ifr.EqIdVal(turbo, 0); },
                       [&] { setup.Switch(u"C-States", u"Lets idle cores sleep.", SETUP_OFFSET(cpuCStates)); });
        WriteVirtualization(setup);
    });
    ifr.Form(Devices, u"Onboard Devices", [&] {
        setup.Switch(u"Onboard Audio", u"The board's sound controller.", SETUP_OFFSET(onboardAudio));
        const QuestionId lan =
            setup.Switch(u"Onboard LAN", u"The board's network controller.", SETUP_OFFSET(onboardLan));
        ifr.GrayoutIf([&] { ifr.EqIdVal(lan, 0); },
                      [&] {
                          setup.Checkbox(u"Wake on LAN", u"Lets a packet from the network switch the machine on.",
                                         SETUP_OFFSET(wakeOnLan));
                      });
        // Shown as a switch rather than a box.
        setup.Checkbox(u"Onboard LED Lighting", u"The lights on the board and its headers.", SETUP_OFFSET(ledLighting),
                       [&] { ifr.CheckboxVariant(); });
        setup.Switch(u"Legacy USB Support", u"Lets programs without USB drivers use USB keyboards.",
                     SETUP_OFFSET(usbLegacy));
        setup.Switch(u"Serial Port", u"The serial port on the rear panel.", SETUP_OFFSET(serialPort));
        setup.OneOf(u"PCIe Link Speed", u"The fastest generation that the slots negotiate.",
                    SETUP_OFFSET(pcieLinkSpeed), {{u"Auto", 0}, {u"Gen 1", 1}, {u"Gen 2", 2}, {u"Gen 3", 3}});
        setup.OneOf(u"Primary Display", u"The display that the firmware starts on.", SETUP_OFFSET(primaryDisplay),
                    {{u"Auto", 0}, {u"Onboard", 1}, {u"PCIe", 2}});
    });
    ifr.Form(Storage, u"Storage Configuration", [&] {
        const QuestionId mode = setup.OneOf(u"SATA Mode", u"How the SATA controller presents its disks.",
                                            SETUP_OFFSET(sataMode), {{u"AHCI", 0}, {u"RAID", 1}});
        ifr.SuppressIf([&] { ifr.EqIdVal(mode, 0); },
                       [&] {
                           setup.Switch(u"RAID Option ROM", u"Starts the RAID firmware of the SATA controller.",
                                        SETUP_OFFSET(raidOptionRom));
                           setup.Switch(u"NVMe RAID", u"Puts NVMe disks into RAID volumes.", SETUP_OFFSET(nvmeRaid));
                       });
        setup.Switch(u"Rapid Storage", u"Keeps the storage settings across a firmware update.",
                     SETUP_OFFSET(rstEnable));
    });
    // The drivers that report their health, each leading to its controllers.
    ifr.Form(DriverHealth, u"Driver Health", [&] {
        ifr.Subtitle(u"Drivers");
        CountQuestion(ifr, HealthDriverCountQuestion, HealthDriverCountStore, IfrNumericSize::Size2);
        ListTemplateOf(ifr, HealthDriverCountQuestion, [&] {
            ifr.Ref({.prompt = u"Driver",
                     .help = u"Shows the controllers of this driver and their state.",
                     .id = HealthDriverQuestion},
                    HealthControllers);
        });
    });
    ifr.Form(HealthControllers, u"Controllers", [&] {
        ifr.Subtitle(u"Controllers of the driver");
        CountQuestion(ifr, HealthControllerCountQuestion, HealthControllerCountStore, IfrNumericSize::Size2);
        ListTemplateOf(ifr, HealthControllerCountQuestion, [&] {
            ifr.Ref({.prompt = u"Controller",
                     .help = u"Does what the controller's state asks for: a repair, its settings or a restart.",
                     .id = HealthControllerQuestion},
                    0);
        });
    });
}

void WriteTools(IfrBuilder& ifr, SetupForms& setup)
{
    ifr.Form(BoardForm::Tools, u"Tools", [&] {
        ifr.Subtitle(u"Firmware Update");
        ifr.Action({.prompt = u"Skelv Flash",
                    .help = u"Looks for newer firmware on the internet and installs it.",
                    .id = InternetUpdateQuestion,
                    .flags = IfrQuestionFlags::Callback});
        ifr.Action({.prompt = u"Dovra Flash",
                    .help = u"Updates the firmware from an image file on a disk.",
                    .id = DiskUpdateQuestion,
                    .flags = IfrQuestionFlags::Callback});
        // The board's tools, each started through the protocol that the setup driver gives it; other drivers
        // start them the same way.
        ifr.Subtitle(u"Board Tools");
        const auto tool = [&](const char16_t* prompt, const char16_t* help, QuestionId id) {
            ifr.Action({.prompt = IfrText(std::u16string_view(prompt)),
                        .help = IfrText(std::u16string_view(help)),
                        .id = id,
                        .flags = IfrQuestionFlags::Callback});
        };
        tool(u"DRAM Tweaker", u"Picks the memory timings from the timing sets that the modules offer.",
             DramTweakerQuestion);
        tool(u"FAN-Vorda Tuning", u"Sets how each fan follows the temperature, and its curve.", FanTuningQuestion);
        tool(u"System Browser", u"Shows the board; point at a part to read what is attached there.",
             SystemBrowserQuestion);
        tool(u"Save User Profile", u"Keeps the current settings as user profile 1 in NVRAM.", SaveProfileQuestion);
        tool(u"Load User Profile", u"Restores the settings of user profile 1; save to keep them.", LoadProfileQuestion);
        tool(u"Save Profile to Disk", u"Writes the current settings to a profile file on a disk.",
             SaveProfileFileQuestion);
        tool(u"Load Profile from Disk", u"Restores the settings of a profile file of this board.",
             LoadProfileFileQuestion);
        tool(u"Copy Driver", u"Copies the support disc's storage driver to a USB disk.", CopyDriverQuestion);
        // After the tools, so that their rows keep their places.
        ifr.Action(
            {.prompt = u"UEFI Norvo Service",
             .help = u"Sends a request to the board maker's technical support, with a description of the system.",
             .id = SupportRequestQuestion,
             .flags = IfrQuestionFlags::Callback});
        ifr.Subtitle(u"Boot Picker");
        const QuestionId picker = setup.Switch(u"Boot Device Picker", u"Offers the favourite boot devices at POST.",
                                               SETUP_OFFSET(bootPicker));
        ifr.SuppressIf([&] { ifr.EqIdVal(picker, 0); },
                       [&] {
                           const QuestionId countdown =
                               setup.Switch(u"Picker Countdown", u"Boots the chosen device when the time is up.",
                                            SETUP_OFFSET(bootPickerCountdown));
                           ifr.GrayoutIf([&] { ifr.EqIdVal(countdown, 0); },
                                         [&] {
                                             setup.Number(u"Picker Seconds", u"How long the picker waits.",
                                                          SETUP_OFFSET(bootPickerSeconds), IfrNumericSize::Size1,
                                                          {.minimum = 1, .maximum = 30, .step = 1});
                                         });
                       });
        ifr.Subtitle(u"Favourite Boot Devices");
        constexpr const char16_t* slotNames[FavoriteSlotCount] = {u"Favourite 1", u"Favourite 2", u"Favourite 3",
                                                                  u"Favourite 4", u"Favourite 5", u"Favourite 6",
                                                                  u"Favourite 7", u"Favourite 8"};
        for (u8 slot = 0; slot < FavoriteSlotCount; ++slot)
            ifr.Action({.prompt = IfrText(std::u16string_view(slotNames[slot])),
                        .help = u"Chooses the device of this slot and its name, or edits it.",
                        .id = static_cast<QuestionId>(FirstFavoriteSlotQuestion + slot),
                        .flags = IfrQuestionFlags::Callback});
        ifr.Subtitle(u"Wake-Up");
        // The alarm's five questions are shown as one line, known by their prompts.
        const QuestionId alarm =
            setup.Switch(u"RTC Alarm Power On", u"Powers the machine on at a set time.", SETUP_OFFSET(rtcAlarmEnable));
        ifr.SuppressIf(
            [&] { ifr.EqIdVal(alarm, 0); },
            [&] {
                setup.Number(u"  RTC Alarm Date", u"The day of the month; 0 for every day.", SETUP_OFFSET(rtcAlarmDay),
                             IfrNumericSize::Size1, {.minimum = 0, .maximum = 31, .step = 1});
                setup.Number(u"  RTC Alarm Hour", u"The hour of the alarm.", SETUP_OFFSET(rtcAlarmHour),
                             IfrNumericSize::Size1, {.minimum = 0, .maximum = 23, .step = 1});
                setup.Number(u"  RTC Alarm Minute", u"The minute of the alarm.", SETUP_OFFSET(rtcAlarmMinute),
                             IfrNumericSize::Size1, {.minimum = 0, .maximum = 59, .step = 1});
                setup.Number(u"  RTC Alarm Second", u"The second of the alarm.", SETUP_OFFSET(rtcAlarmSecond),
                             IfrNumericSize::Size1, {.minimum = 0, .maximum = 59, .step = 1});
            });
        ifr.Subtitle(u"Power");
        const QuestionId deepSleepQuestion = setup.NextId();
        setup.Switch(u"Deep Sleep", u"Cuts the standby power while the machine is off.", SETUP_OFFSET(deepSleep), [&] {
            ifr.NoSubmitIf(u"Deep Sleep cuts the power that the RTC alarm needs: turn one of them off.",
                           [&] { ifr.EqIdVal(deepSleepQuestion, 1).EqIdVal(alarm, 1).And(); });
        });
    });
}

void WriteMonitor(IfrBuilder& ifr, SetupForms& setup)
{
    ifr.Form(BoardForm::Monitor, u"Monitor", [&] {
        setup.Number(u"Reference Temperature", u"The temperature that the fans start at; 0 for automatic.",
                     SETUP_OFFSET(referenceTemperature), IfrNumericSize::Size1,
                     {.minimum = 0, .maximum = 90, .step = 1});
        constexpr const char16_t* fanNames[FanHeaderCount] = {u"CPU Fan",       u"Pump Fan",      u"Chassis Fan 1",
                                                              u"Chassis Fan 2", u"Chassis Fan 3", u"Chassis Fan 4"};
        constexpr u8 SilentFan = 1;
        for (usize fan = 0; fan < FanHeaderCount; ++fan) {
            setup.OneOf(IfrText(std::u16string_view(fanNames[fan])), u"How the fan follows the temperature.",
                        SETUP_OFFSET(fans) + fan * sizeof(FanSettings),
                        {{u"Customize", 0}, {u"Silent", 1}, {u"Standard", 2}, {u"Performance", 3}, {u"Full Speed", 4}},
                        [&] { ifr.Default(SilentFan, QuietFansStore); });
        }
        ifr.ResetButton(u"Quiet Fans", u"Sets every fan to the silent profile; save to keep it.", QuietFansStore);
        setup.Switch(u"Fan Failure Warning", u"Warns at POST when a fan has stopped.", SETUP_OFFSET(fanFailWarning));
        const QuestionId caseOpen = setup.Switch(u"Case Open Warning", u"Warns at POST when the case was opened.",
                                                 SETUP_OFFSET(caseOpenWarning));
        ifr.SuppressIf([&] { ifr.EqIdVal(caseOpen, 0); },
                       [&] {
                           ifr.Action({.prompt = u"Clear Case Open Record",
                                       .help = u"Forgets that the case was opened, once it is closed again.",
                                       .id = ClearCaseOpenQuestion,
                                       .flags = IfrQuestionFlags::Callback});
                       });
    });
}

void WriteSecurity(IfrBuilder& ifr, SetupForms& setup)
{
    ifr.Form(BoardForm::Security, u"Security", [&] {
        ifr.Password({.prompt = u"Supervisor Password",
                      .help = u"Guards setup and, by the policy, the boot.",
                      .id = AdministratorPasswordQuestion,
                      .varStore = PasswordStore,
                      .offset = offsetof(PasswordRecord, administrator)},
                     0, 16);
        ifr.Password({.prompt = u"User Password",
                      .help = u"Lets a user into setup with fewer rights.",
                      .id = UserPasswordQuestion,
                      .varStore = PasswordStore,
                      .offset = offsetof(PasswordRecord, user)},
                     0, 16);
        setup.OneOf(u"Password Check", u"When the password is asked for.", SETUP_OFFSET(passwordPolicy),
                    {{u"Never", 0}, {u"Setup", 1}, {u"Always", 2}});
    });
}

namespace BootForm {
constexpr FormId DriverOrder = 10710;
constexpr FormId LegacyGroups = 10711;
constexpr FormId LegacyOrder = 10712;
}  // namespace BootForm

void WriteBoot(IfrBuilder& ifr, SetupForms& setup)
{
    ifr.Form(BoardForm::Boot, u"Boot", [&] {
        ifr.Numeric({.prompt = u"Boot Timeout",
                     .help = u"The seconds that POST waits for a key; 65535 waits for ever.",
                     .id = TimeoutQuestion,
                     .varStore = TimeoutStore,
                     .offset = 0},
                    IfrNumericSize::Size2, {.minimum = 0, .maximum = 65535, .step = 1}, IfrDisplayUintDecimal,
                    [&] { ifr.Default(5); });
        // Loading defaults takes this byte of the password record, never the passwords before it.
        ifr.Checkbox({.prompt = u"Quiet Boot",
                      .help = u"Shows the board's logo while POST waits, rather than its messages.",
                      .id = QuietBootQuestion,
                      .varStore = PasswordStore,
                      .offset = offsetof(PasswordRecord, quietBoot)},
                     IfrCheckboxFlags::Default);
        WriteFullScreenLogo(setup);
        WriteFastBoot(setup);
        setup.OneOf(u"Bootup NumLock State", u"The NumLock key's state at boot.", SETUP_OFFSET(bootUpNumLock),
                    {{u"Off", 0}, {u"On", 1}});
        setup.OneOf(u"Setup Start Page", u"The page that setup opens on.", SETUP_OFFSET(startPage),
                    {{u"Main", 0},
                     {u"Tuning", 1},
                     {u"Advanced", 2},
                     {u"Tools", 3},
                     {u"Monitor", 4},
                     {u"Boot", 5},
                     {u"Security", 6},
                     {u"Exit", 7},
                     {u"Favourites", 8},
                     {u"Last Page", 9}});
        setup.Switch(u"POST Messages Toggle", u"Lets F4 at POST switch the messages on and off.",
                     SETUP_OFFSET(postToggle));
        ifr.Subtitle(u"Boot Option Priorities");
        // A row for each boot option; the engine numbers the rows and offers the options and "Disabled".
        CountQuestion(ifr, BootCountQuestion, BootCountStore, IfrNumericSize::Size2);
        ListTemplateOf(ifr, BootCountQuestion, [&] {
            ifr.OneOf({.prompt = u"Boot Option #%d",
                       .help = u"The boot option tried at this place of the order.",
                       .id = BootPriorityQuestion,
                       .varStore = BootOrderStore},
                      IfrNumericSize::Size2, [&] { ifr.Option(u"Boot Option", 0); });
        });
        ifr.OrderedList({.prompt = u"Boot Order",
                         .help = u"The order in which the boot options are tried.",
                         .id = BootOrderQuestion,
                         .varStore = BootOrderStore,
                         .offset = 0},
                        MaxBootOptions, IfrValueType::Number16, 0, [&] {
                            for (u16 option = 0; option < 4; ++option)
                                ifr.Option(IfrText(u"Boot Option"), IfrValueType::Number16, option);
                        });
        ifr.Ref(
            {.prompt = u"Driver Option Priorities", .help = u"The order in which drivers are loaded before the boot."},
            BootForm::DriverOrder);
        ifr.Ref(
            {.prompt = u"Legacy Device Priorities", .help = u"The order of the devices of each legacy boot option."},
            BootForm::LegacyGroups);
        ifr.Subtitle(u"Boot Override");
        // An entry for each boot option, which boots it once.
        CountQuestion(ifr, BootOverrideCountQuestion, BootOverrideCountStore, IfrNumericSize::Size2);
        ListTemplateOf(ifr, BootOverrideCountQuestion, [&] {
            ifr.Ref({.prompt = u"Boot Option", .help = u"Boots this device now, once.", .id = BootOverrideQuestion}, 0);
        });
    });
}

// The pages behind the Boot tab.
void WriteBootPages(IfrBuilder& ifr)
{
    ifr.Form(BootForm::DriverOrder, u"Driver Option Priorities", [&] {
        CountQuestion(ifr, DriverCountQuestion, DriverCountStore, IfrNumericSize::Size2);
        ListTemplateOf(ifr, DriverCountQuestion, [&] {
            ifr.OneOf({.prompt = u"Driver Option #%d",
                       .help = u"The driver loaded at this place of the order.",
                       .id = DriverPriorityQuestion,
                       .varStore = DriverOrderStore},
                      IfrNumericSize::Size2, [&] { ifr.Option(u"Driver Option", 0); });
        });
    });
    // An entry for each legacy boot option: its devices are ordered on a page of their own.
    ifr.Form(BootForm::LegacyGroups, u"Legacy Device Priorities", [&] {
        CountQuestion(ifr, LegacyGroupCountQuestion, LegacyGroupCountStore, IfrNumericSize::Size2);
        ListTemplateOf(ifr, LegacyGroupCountQuestion, [&] {
            ifr.Ref(
                {.prompt = u"Legacy Devices", .help = u"Orders the devices of this kind.", .id = LegacyGroupQuestion},
                BootForm::LegacyOrder);
        });
    });
    ifr.Form(BootForm::LegacyOrder, u"Device Priorities", [&] {
        CountQuestion(ifr, LegacyDeviceCountQuestion, LegacyDeviceCountStore, IfrNumericSize::Size2);
        ListTemplateOf(ifr, LegacyDeviceCountQuestion, [&] {
            ifr.OneOf({.prompt = u"Device #%d",
                       .help = u"The device tried at this place of the order.",
                       .id = LegacyPriorityQuestion,
                       .varStore = LegacyOrderStore},
                      IfrNumericSize::Size2, [&] { ifr.Option(u"Device", 0); });
        });
    });
}

void WriteExit(IfrBuilder& ifr)
{
    struct ExitAction {
        const char16_t* prompt;
        const char16_t* help;
        u16 key;  // The engine's exit action that the entry runs.
    };
    constexpr ExitAction actions[] = {
        {u"Save Changes and Exit", u"Saves the changes and leaves setup.", 1},
        {u"Discard Changes and Exit", u"Leaves setup without saving.", 2},
        {u"Save Changes", u"Saves the changes and stays in setup.", 3},
        {u"Discard Changes", u"Gives every setting back its saved value.", 4},
        {u"Load UEFI Defaults", u"Gives every setting its default value.", 5},
        {u"Save as User Defaults", u"Keeps the current settings as your own defaults.", 6},
        {u"Restore User Defaults", u"Gives every setting the value of your own defaults.", 7},
    };
    ifr.Form(BoardForm::Exit, u"Exit", [&] {
        // The question that the entries' conditions test; it is never shown, and its variable's GUID makes each
        // entry the exit action of the value that it compares with.
        ifr.SuppressIf([&] { ifr.True(); },
                       [&] {
                           ifr.Numeric({.prompt = u"Exit Action",
                                        .help = u"The exit action chosen.",
                                        .id = ExitActionQuestion,
                                        .varStore = ExitActionStore},
                                       IfrNumericSize::Size2, {.minimum = 0, .maximum = 0xFFFF, .step = 1});
                       });
        for (const ExitAction& action : actions) {
            ifr.SuppressIf([&] { ifr.EqIdVal(ExitActionQuestion, action.key); },
                           [&] {
                               ifr.Ref({.prompt = IfrText(std::u16string_view(action.prompt)),
                                        .help = IfrText(std::u16string_view(action.help)),
                                        .id = static_cast<QuestionId>(FirstExitQuestion + action.key)},
                                       0);
                           });
        }
    });
}

// The buffer stores that the forms' Config Access driver serves, each a variable in NVRAM under the driver.
struct ServedStore {
    const NvVariable& variable;
    usize size;
};
const std::array<ServedStore, 5> ServedStores{{
    {SetupNv, sizeof(SetupVariable)},
    {PlatformDataNv, sizeof(PlatformData)},
    {PlatformConfigNv, sizeof(PlatformConfig)},
    {Nv::NetConfigData, NetConfigDataSize},
    {Nv::RequestMailItemData, sizeof(RequestMailItemRecord)},
}};

// The Config Access driver of the forms: "Setup" lives in NVRAM under the driver.
struct SetupStorage {
    EfiHiiConfigAccessProtocol access;
    DevicePath path;
};

SetupStorage& Storage()
{
    static SetupStorage storage;
    return storage;
}

// "GUID=...&NAME=...": the part of a configuration header that names the variable, in lower-case hex.
String StoreName(const NvVariable& variable)
{
    constexpr char16_t digits[] = u"0123456789abcdef";
    String name = u"GUID=";
    for (u8 byte : BytesOf(variable.guid)) {
        name += digits[byte >> 4];
        name += digits[byte & 0xF];
    }
    name += u"&NAME=";
    for (char16_t character : StringView(variable.name)) {
        for (int shift = 12; shift >= 0; shift -= 4)
            name += digits[(character >> shift) & 0xF];
    }
    return name;
}

const ServedStore* StoreNamedIn(StringView request)
{
    for (const ServedStore& store : ServedStores) {
        const String name = StoreName(store.variable);
        if (request.size() > name.size() && EqualsIgnoringCase(request.substr(0, name.size()), name) &&
            request[name.size()] == u'&')
            return &store;
    }
    return nullptr;
}

// The store's variable, zero where it is shorter than the store (or missing).
Result<Buffer> ReadStore(const ServedStore& store)
{
    auto value = TRY(Buffer::Allocate(store.size));
    const Result<usize> read = ReadVariableInto(store.variable, value.AsBytes());
    if (!read && read.error() != EFI_NOT_FOUND)
        return Error(read.error());
    return value;
}

EFI_STATUS EFIAPI ExtractSetup(const EfiHiiConfigAccessProtocol*, const char16_t* request, const char16_t** progress,
                               char16_t** results)
{
    if (!progress || !results || !request)
        return EFI_INVALID_PARAMETER;
    *progress = request;
    const ServedStore* store = StoreNamedIn(request);
    if (!store)
        return EFI_NOT_FOUND;
    auto* routing = FindProtocol<EfiHiiConfigRoutingProtocol>();
    if (!routing)
        return EFI_NOT_FOUND;
    const Buffer value = TRY(ReadStore(*store));
    return routing->BlockToConfig(routing, request, value.data(), value.size(), results, progress);
}

EFI_STATUS EFIAPI RouteSetup(const EfiHiiConfigAccessProtocol*, const char16_t* configuration,
                             const char16_t** progress)
{
    if (!configuration || !progress)
        return EFI_INVALID_PARAMETER;
    *progress = configuration;
    const ServedStore* store = StoreNamedIn(configuration);
    if (!store)
        return EFI_NOT_FOUND;
    auto* routing = FindProtocol<EfiHiiConfigRoutingProtocol>();
    if (!routing)
        return EFI_NOT_FOUND;
    Buffer value = TRY(ReadStore(*store));
    usize size = value.size();
    TRY(routing->ConfigToBlock(routing, configuration, value.data(), &size, progress));
    return WriteVariableBytes(store->variable, value.AsBytes());
}

// The overclocking driver's tested settings, put into the browser's copy of "Setup" while it calls us: turbo on,
// the idle states off, and a steady clock.
EFI_STATUS LoadOptimizedOcSettings()
{
    const auto* browser = FindProtocol<EfiFormBrowser2Protocol>();
    if (!browser)
        return EFI_NOT_FOUND;
    String settings = FormatString(
        u"OFFSET=%04x&WIDTH=0001&VALUE=01&OFFSET=%04x&WIDTH=0001&VALUE=00&OFFSET=%04x&"
        u"WIDTH=0001&VALUE=05",
        SETUP_OFFSET(turboBoost), SETUP_OFFSET(cpuCStates), SETUP_OFFSET(spreadSpectrum));
    usize size = (settings.size() + 1) * sizeof(char16_t);
    return browser->BrowserCallback(browser, &size, settings.data(), false, &SetupVariableGuid, u"Setup");
}

// The tools open on the first slot that holds a module.
constexpr u16 FirstMemorySlot = 0;

// The Tools page's entries start the tools as any driver would: through the protocols that the setup driver installs.
EFI_STATUS StartTool(QuestionId question)
{
    switch (question) {
    case DramTweakerQuestion: {
        const auto* memory = FindProtocol<MemoryTweakProtocol>();
        return memory && memory->RunTweaker ? memory->RunTweaker(nullptr, FirstMemorySlot) : EFI_NOT_FOUND;
    }
    case FanTuningQuestion: {
        const auto* fans = FindProtocol<FanTuningToolProtocol>();
        return fans && fans->RunFanTuningPage ? fans->RunFanTuningPage() : EFI_NOT_FOUND;
    }
    case SystemBrowserQuestion: {
        auto* browser = FindProtocol<SystemBrowserToolProtocol>();
        return browser ? browser->RunSystemBrowser() : EFI_NOT_FOUND;
    }
    case CopyDriverQuestion: {
        auto* copy = FindProtocol<CopyDriverToolProtocol>();
        return copy ? copy->RunCopyDriver() : EFI_NOT_FOUND;
    }
    default:
        break;
    }
    auto* profiles = FindProtocol<UserDefaultsToolProtocol>();
    if (!profiles)
        return EFI_NOT_FOUND;
    switch (question) {
    case SaveProfileQuestion:
        return profiles->SaveUserDefault(0);
    case LoadProfileQuestion:
        return profiles->LoadUserDefault(0);
    case SaveProfileFileQuestion:
        return profiles->SaveProfileToFile ? profiles->SaveProfileToFile() : EFI_NOT_FOUND;
    default:
        return profiles->LoadProfileFromFile ? profiles->LoadProfileFromFile() : EFI_NOT_FOUND;
    }
}

EFI_STATUS EFIAPI SetupCallback(const EfiHiiConfigAccessProtocol*, BrowserAction action, QuestionId question,
                                IfrValueType, EfiIfrTypeValue*, BrowserActionRequest*)
{
    if (question >= SystemBrowserQuestion && question <= CopyDriverQuestion)
        return action == BrowserAction::Changed ? StartTool(question) : EFI_SUCCESS;
    if (question == LoadOptimizedOcQuestion)
        return action == BrowserAction::Changed ? LoadOptimizedOcSettings() : EFI_SUCCESS;
    if (question == InternetUpdateQuestion) {
        // The tool runs over the setup screen and returns only when no update happened.
        if (action == BrowserAction::Changed) {
            if (auto* tool = FindProtocol<InternetUpdateToolProtocol>())
                tool->RunInternetUpdate(nullptr, true);
        }
        return EFI_SUCCESS;
    }
    if (question == SupportRequestQuestion) {
        if (action == BrowserAction::Changed) {
            if (auto* tool = FindProtocol<SupportRequestToolProtocol>())
                tool->RunSupportForm();
        }
        return EFI_SUCCESS;
    }
    const bool favorite =
        question >= FirstFavoriteSlotQuestion && question < FirstFavoriteSlotQuestion + FavoriteSlotCount;
    if (question != ClearCaseOpenQuestion && question != DiskUpdateQuestion && !favorite)
        return EFI_UNSUPPORTED;
    if (action != BrowserAction::Changed)
        return EFI_SUCCESS;
    if (favorite) {
        SelectBoardFavoriteSlot(static_cast<u8>(question - FirstFavoriteSlotQuestion));
        return EFI_SUCCESS;
    }
    if (question == DiskUpdateQuestion) {
        // The setup driver lends the flash engine its update from disk when POST starts.
        const auto* engine = FindProtocol<UpdateEngineProtocol>();
        return engine && engine->RunDiskUpdate ? engine->RunDiskUpdate(false) : EFI_NOT_READY;
    }
    return WriteVariable(CaseOpenedNv, u8{0});
}

// The Driver Health page lists the drivers that report their health; drivers start after the board, so the count
// follows each one that arrives.
void EFIAPI CountHealthDrivers(EfiEvent, void*)
{
    WriteVariable(HealthDriverCountNv, static_cast<u16>(HandlesWith<EfiDriverHealthProtocol>().size()));
}

EFI_STATUS WatchHealthDrivers()
{
    EfiEvent event = nullptr;
    TRY(BootServices().CreateEvent(EventType::NotifySignal, Tpl::Callback, CountHealthDrivers, nullptr, &event));
    void* registration = nullptr;
    TRY(BootServices().RegisterProtocolNotify(&EfiDriverHealthProtocol::Id, event, &registration));
    CountHealthDrivers(event, nullptr);
    return EFI_SUCCESS;
}

}  // namespace

std::u16string_view TranslateBoardText(std::u16string_view text, std::string_view language)
{
    const auto* found = std::ranges::find(BoardFormLanguages, language);
    // The forms are written in the first language.
    if (found == std::begin(BoardFormLanguages) || found == std::end(BoardFormLanguages))
        return {};
    const auto index = static_cast<usize>(found - std::begin(BoardFormLanguages) - 1);
    for (const BoardFormText& row : BoardFormTexts) {
        if (row.english == text)
            return row.translations[index];
    }
    return {};
}

void FillStandardSetupDefaults(SetupVariable& setup)
{
    setup = {};
    setup.bootUpNumLock = 1;
    setup.hyperThreading = 1;
    setup.turboBoost = 1;
    setup.cpuCStates = 1;
    setup.virtualization = 1;
    setup.onboardAudio = 1;
    setup.onboardLan = 1;
    setup.usbLegacy = 1;
    setup.serialPort = 1;
    setup.rtcAlarmHour = 7;
    setup.rtcAlarmMinute = 30;
    setup.fanFailWarning = 1;
    setup.aboveFourGDecoding = 1;
    for (FanSettings& fan : setup.fans)
        fan = {.mode = 2, .source = 0, .temperatures = {30, 40, 50, 60, 70}, .duties = {20, 40, 60, 80}};
    setup.rstEnable = 1;
    setup.ledLighting = 1;
    setup.bootPickerSeconds = 5;
    setup.logo = 1;
    setup.startPage = 9;
}

void FillManufacturingSetupDefaults(SetupVariable& setup)
{
    // The line tests the board with everything on screen and nothing that could hide a fault.
    FillStandardSetupDefaults(setup);
    setup.turboBoost = 0;
    setup.cpuCStates = 0;
    setup.logo = 0;
    setup.caseOpenWarning = 1;
    for (FanSettings& fan : setup.fans)
        fan.mode = 4;
}

void WriteBoardForms(IfrBuilder& ifr)
{
    SetupForms setup(ifr);
    ifr.FormSet({.guid = BoardFormSetGuid, .title = u"Setup", .help = u"The board's settings."}, [&] {
        ifr.Class(BoardFormSetClass);
        ifr.Subclass(BoardFormSetSubclass);
        ifr.DefaultStore(u"Standard Defaults", IfrDefaultStandard);
        ifr.DefaultStore(u"Manufacturing Defaults", IfrDefaultManufacturing);
        ifr.DefaultStore(u"Quiet Fans", QuietFansStore);
        ifr.VarStore(SetupStore, SetupVariableGuid, "Setup", sizeof(SetupVariable));
        ifr.VarStoreEfi(TimeoutStore, GlobalVariableGuid, 7, "Timeout", sizeof(u16));
        ifr.VarStore(PasswordStore, PasswordGuid, "TvxPassword", sizeof(PasswordRecord));
        ifr.VarStoreEfi(BootOrderStore, GlobalVariableGuid, 7, "BootOrder", MaxBootOptions * sizeof(u16));
        ifr.VarStore(ExitActionStore, ExitActionGuid, "TvxExitAction", sizeof(u16));
        ifr.VarStoreEfi(LanguageStore, GlobalVariableGuid, 7, "PlatformLang", 8);
        // What the lists count. The engine keeps the language list and the legacy group's devices itself; the boot
        // manager writes the option counts and the legacy groups, the engine the form sets and the controllers.
        ifr.VarStore(LanguageListStore, LanguageListGuid, "PlatformLangCodes", sizeof(u16));
        ifr.VarStoreEfi(BootCountStore, BootManagerGuid, 2, "BootManager", sizeof(u16));
        ifr.VarStoreEfi(BootOverrideCountStore, BootNowCountGuid, 2, "BootNowCount", sizeof(u16));
        ifr.VarStoreEfi(DriverCountStore, DriverManagerGuid, 2, "DriverManager", sizeof(u16));
        ifr.VarStoreEfi(DriverOrderStore, GlobalVariableGuid, 7, "DriverOrder", MaxBootOptions * sizeof(u16));
        ifr.VarStoreEfi(LegacyGroupCountStore, LegacyOrderGuid, 2, "LegacyDev", sizeof(u16));
        ifr.VarStore(LegacyDeviceCountStore, LegacyOrderGuid, "TvxLegacyDeviceCount", sizeof(u16));
        ifr.VarStoreEfi(LegacyOrderStore, LegacyOrderGuid, 7, "LegacyDevOrder", 512);
        ifr.VarStoreEfi(DynamicPagesStore, DynamicPagesGuid, 2, "DynamicPageCount", sizeof(u64));
        ifr.VarStoreEfi(HealthDriverCountStore, HealthDriversGuid, 2, "TvxHealthDriverCount", sizeof(u16));
        ifr.VarStoreEfi(HealthControllerCountStore, HealthControllersGuid, 2, "DrvHealthCtrlCnt", sizeof(u64));
        // What the chipset's drivers found and keep, which the easy mode's tiles read from the browser.
        ifr.VarStore(PlatformDataStore, SetupVariableGuid, "NBPlatformData", sizeof(PlatformData));
        ifr.VarStore(PlatformConfigStore, SetupVariableGuid, "TorvexPlatformConfig", sizeof(PlatformConfig));
        // The network client's settings and the support request's contact details, which the tools read and write
        // through the browser while setup runs.
        ifr.VarStore(NetConfigStore, BoardVariableGuid, "NetConfigData", NetConfigDataSize);
        ifr.VarStore(RequestMailStore, BoardVariableGuid, "RequestMailItemData", sizeof(RequestMailItemRecord));
        ifr.Form(BoardForm::Root, u"Setup", [&] {
            for (const auto& [form, title] : {std::pair{BoardForm::Main, u"Main"},
                                              {BoardForm::Tuning, u"Tuning"},
                                              {BoardForm::Advanced, u"Advanced"},
                                              {BoardForm::Tools, u"Tools"},
                                              {BoardForm::Monitor, u"Monitor"},
                                              {BoardForm::Security, u"Security"},
                                              {BoardForm::Boot, u"Boot"},
                                              {BoardForm::Exit, u"Exit"}})
                ifr.Ref({.prompt = IfrText(std::u16string_view(title)), .help = u"A page of the board's settings."},
                        form);
        });
        // Page 3 is the favourites page and page 5 the one that it returns to.
        WriteTuning(ifr, setup);
        WriteFavourites(ifr, setup);
        WriteAdvanced(ifr, setup);
        WriteMain(ifr, setup);
        WriteTools(ifr, setup);
        WriteMonitor(ifr, setup);
        WriteSecurity(ifr, setup);
        WriteBoot(ifr, setup);
        WriteExit(ifr);
        WriteAdvancedPages(ifr, setup);
        WriteBootPages(ifr);
    });
}

std::vector<u8> BuildDefaultStore(const SetupVariable& value)
{
    constexpr char name[] = "Setup";
    NvarRecordHead head{.signature = {'N', 'V', 'A', 'R'},
                        .size = 0,
                        .next = {0xFF, 0xFF, 0xFF},
                        .flags = nvar::ValidVariable | nvar::InlineGuid | nvar::AsciiName};
    const usize size = sizeof(head) + sizeof(Guid) + sizeof(name) + sizeof(value);
    head.size = static_cast<u16>(size);
    std::vector<u8> store;
    const auto append = [&](Bytes bytes) { store.insert(store.end(), bytes.begin(), bytes.end()); };
    append(BytesOf(head));
    append(BytesOf(SetupVariableGuid));
    append(Bytes(reinterpret_cast<const u8*>(name), sizeof(name)));
    append(BytesOf(value));
    // The table of GUIDs that records without one of their own would name by index.
    append(BytesOf(SetupVariableGuid));
    return store;
}

EFI_STATUS StoreSetupDefaultsOnFirstBoot()
{
    if (VariableExists(SetupNv))
        return EFI_SUCCESS;
    auto standard = TRY(TryMake<SetupVariable>());
    auto manufacturing = TRY(TryMake<SetupVariable>());
    FillStandardSetupDefaults(*standard);
    FillManufacturingSetupDefaults(*manufacturing);
    TRY(WriteVariableBytes(StdDefaultsNv, BuildDefaultStore(*standard)));
    TRY(WriteVariableBytes(MfgDefaultsNv, BuildDefaultStore(*manufacturing)));
    TRY(WriteVariable(SetupNv, *standard));
    BoardLog("setup forms: stored the defaults of \"Setup\" and its default stores");
    return EFI_SUCCESS;
}

// No password yet, and the logo on: the POST screen reads the record as soon as the display is there, before any
// setup has run.
EFI_STATUS StorePasswordRecordOnFirstBoot()
{
    constexpr NvVariable passwords{u"TvxPassword", PasswordGuid};
    if (VariableExists(passwords))
        return EFI_SUCCESS;
    PasswordRecord record{};
    record.quietBoot = 1;
    TRY(WriteVariable(passwords, record));
    BoardLog("setup forms: stored the password record, with quiet boot on");
    return EFI_SUCCESS;
}

// The chipset's memory driver finds the modules' two extended profiles at every boot, and the board offers the CPU
// EZ OC switch.
EFI_STATUS StorePlatformData()
{
    PlatformData data{};
    data.xmpProfile1 = 1;
    data.xmpProfile2 = 1;
    TRY(WriteVariable(PlatformDataNv, data));
    if (!VariableExists(PlatformConfigNv))
        TRY(WriteVariable(PlatformConfigNv, PlatformConfig{}));
    constexpr NvVariable ezConfig{u"EzConfigData", SetupVariableGuid};
    if (!VariableExists(ezConfig))
        TRY(WriteVariable(ezConfig, std::array<u8, 5>{1}));
    return EFI_SUCCESS;
}

EFI_STATUS PublishBoardForms()
{
    TRY(StoreSetupDefaultsOnFirstBoot());
    TRY(StorePlatformData());
    TRY(StorePasswordRecordOnFirstBoot());
    TRY(LocateHiiProtocols());
    TRY(WatchHealthDrivers());
    SetupStorage& storage = Storage();
    storage.path =
        DevicePath().AddNode(AcpiNode{.hid = 0x0A0341D0, .uid = 0}).AddNode(PciNode{.function = 0, .device = 0x1F});
    storage.access = {ExtractSetup, RouteSetup, SetupCallback};
    const EfiHandle driver = TRY(InstallInterface(EfiDevicePath::Id, storage.path.Raw()));
    TRY(InstallProtocol(storage.access, driver));

    IfrBuilder ifr;
    WriteBoardForms(ifr);
    const auto list = TRY(ifr.PackageList(BoardPackageListGuid, BoardFormLanguages, TranslateBoardText));
    HiiHandle handle = nullptr;
    return Hii().database->NewPackageList(Hii().database, reinterpret_cast<const EfiHiiPackageListHeader*>(list.data()),
                                          driver, &handle);
}

std::span<const FavoriteSlotRow> BoardFavouriteSlots()
{
    return favouriteSlots;
}
