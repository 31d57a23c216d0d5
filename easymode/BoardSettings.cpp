#include "easymode/BoardSettings.h"

#include <bitset>
#include <cstring>

#include "core/forms/Callback.h"
#include "core/forms/CallbackContext.h"
#include "core/forms/IfrQuestions.h"
#include "core/setup/FormBrowser.h"
#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "core/support/Languages.h"
#include "core/support/Protocols.h"
#include "core/support/TextEscapes.h"
#include "core/variables/SetupData.h"
#include "platform/DynamicString.h"
#include "platform/SpdData.h"
#include "runtime/Hardware.h"
#include "strings/EasyMode.h"
#include "tools/fans/FanCurve.h"

namespace {

constexpr NvVariable SetupSettings{u"Setup", SetupVariableGuid};

// The one shared read of a page draw.
struct SharedSetupRead {
    u32 scopes = 0;
    std::optional<Buffer> value;
};
constinit SharedSetupRead shared;

// The browser serves our own requests only while this is set; it is put back as it was.
class BrowserAccess {
public:
    BrowserAccess() : flag_(DriverCalls().callbackAllowed) {}

private:
    DriverCallFlag flag_;
};

Result<Buffer> ReadWorkingCopy(const NvVariable& variable)
{
    const BrowserAccess access;
    return ReadBrowserVariable(variable.guid, variable.name);
}

bool IsSetup(const NvVariable& variable)
{
    return &variable == &SetupSettings;
}

// "Setup" is shared within a page draw; the others are small.
Result<Buffer> ReadVariableOf(const NvVariable& variable)
{
    return IsSetup(variable) ? ReadSetupSettings() : ReadWorkingCopy(variable);
}

EFI_STATUS WriteWorkingCopy(const NvVariable& variable, Bytes value)
{
    const BrowserAccess access;
    return WriteBrowserVariable(value, variable.guid, variable.name);
}

// Reads the working copy, lets `change` edit it, and writes back what the read gave.
template <typename Change>
EFI_STATUS ChangeWorkingCopy(const NvVariable& variable, Change change)
{
    Result<Buffer> value = ReadVariableOf(variable);
    if (!value)
        return value.error();
    if (!change(*value))
        return EFI_BAD_BUFFER_SIZE;
    if (IsSetup(variable))
        shared.value.reset();
    return WriteWorkingCopy(variable, value->AsBytes());
}

EFI_STATUS ReadByte(const NvVariable& variable, usize offset, u8& value)
{
    const Result<Buffer> read = ReadVariableOf(variable);
    if (!read)
        return read.error();
    if (offset >= read->size())
        return EFI_BAD_BUFFER_SIZE;
    value = (*read)[offset];
    return EFI_SUCCESS;
}

EFI_STATUS WriteByte(const NvVariable& variable, usize offset, u8 value)
{
    return ChangeWorkingCopy(variable, [&](Buffer& bytes) {
        if (offset >= bytes.size())
            return false;
        bytes[offset] = value;
        return true;
    });
}

u8 SetupByte(usize offset)
{
    u8 value = 0;
    return Succeeded(ReadByte(SetupSettings, offset, value)) ? value : 0;
}

template <PlainValue T>
T Field(const Buffer& bytes, usize offset)
{
    T value{};
    if (offset + sizeof(T) <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

template <PlainValue T>
void SetField(Buffer& bytes, usize offset, T value)
{
    if (offset + sizeof(T) <= bytes.size())
        std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

Result<NBPlatformDataRecord> ReadPlatformData()
{
    const Result<Buffer> read = ReadWorkingCopy(Nv::NBPlatformData);
    if (!read)
        return Error(read.error());
    NBPlatformDataRecord record{};
    std::memcpy(&record, read->data(), std::min(read->size(), sizeof(record)));
    return record;
}

// The fan blocks' mode bytes by the fan's hardware index.
constexpr std::array<usize, 6> FanModeOffsets{
    offsetof(SetupVariable, fans) + 0 * sizeof(FanSettings),  // Index 0.
    offsetof(SetupVariable, fans) + 2 * sizeof(FanSettings),  // Index 1.
    offsetof(SetupVariable, fans) + 3 * sizeof(FanSettings),  // Index 2.
    offsetof(SetupVariable, fans) + 4 * sizeof(FanSettings),  // Index 3.
    offsetof(SetupVariable, fans) + 5 * sizeof(FanSettings),  // Index 4.
    offsetof(SetupVariable, fans) + 1 * sizeof(FanSettings),  // Index 5.
};

// The memory-information HOB of the chipset's memory driver.
constexpr Guid MemoryInfoHobGuid = "CFB98204-48B9-48A9-B2CB-65E826650BA1"_guid;

// Whether the HOB describes the one module kit whose 3200 MT/s profile runs at 3100 with a raised base clock.
bool MemoryHobNamesTheKit()
{
    const Result<Bytes> data = FindGuidHob(MemoryInfoHobGuid);
    if (!data || data->size() < 68)
        return false;
    const auto at = [&](usize offset, usize width) {
        u32 value = 0;
        std::memcpy(&value, data->data() + offset, width);
        return value;
    };
    return at(54, 1) == 1 && at(56, 2) == 0xEF04 && at(58, 2) == 0xCE00 && at(62, 1) == 2 && at(64, 4) == 0x4000;
}

bool BoardFlagSet()
{
    NBPlatformDataRecord record{};
    return ReadVariableInto(Nv::NBPlatformData, MutableBytesOf(record)).has_value() && record.boardFlag != 0;
}

struct SpeedMapRow {
    u32 speed;
    enum Condition : u8 { Always, BoardFlagClear, Kit } condition;
    u16 frequency;
    u16 baseClock;  // 0.1 MHz.
};
constexpr std::array<SpeedMapRow, 18> XmpSpeedMap{{
    {3200, SpeedMapRow::Kit, 3100, 1032},
    {2300, SpeedMapRow::BoardFlagClear, 2267, 1015},
    {2600, SpeedMapRow::BoardFlagClear, 2533, 1026},
    {2700, SpeedMapRow::BoardFlagClear, 2667, 1012},
    {3000, SpeedMapRow::BoardFlagClear, 2933, 1023},
    {3100, SpeedMapRow::BoardFlagClear, 3067, 1011},
    {3300, SpeedMapRow::Always, 3200, 1032},
    {3400, SpeedMapRow::Always, 3333, 1021},
    {3500, SpeedMapRow::Always, 3467, 1010},
    {3666, SpeedMapRow::Always, 3600, 1019},
    {3800, SpeedMapRow::Always, 3733, 1019},
    {3900, SpeedMapRow::Always, 3867, 1009},
    {4200, SpeedMapRow::Always, 4133, 1017},
    {4266, SpeedMapRow::Always, 4133, 1032},
    {4300, SpeedMapRow::Always, 4133, 1041},
    {4333, SpeedMapRow::Always, 4133, 1049},
    {4366, SpeedMapRow::Always, 4133, 1057},
    {4400, SpeedMapRow::Always, 4133, 1065},
}};

// Where the speed map writes.
constexpr usize FrequencyOffset = offsetof(SetupVariable, dramSpeed);
constexpr usize BaseClockOffset = offsetof(SetupVariable, baseClock);

constinit const DynamicStringProtocol* dynamicStrings = nullptr;

const DynamicStringProtocol* DynamicStrings()
{
    if (!dynamicStrings)
        dynamicStrings = FindProtocol<DynamicStringProtocol>();
    return dynamicStrings;
}

// The strings of this load's package that have been filled: each is filled once, so that a text that came in is
// never used as a format.
[[gnu::section(".bss")]] constinit std::bitset<0x10000> filledStrings;

}  // namespace

SetupReadScope::SetupReadScope()
{
    ++shared.scopes;
}

SetupReadScope::~SetupReadScope()
{
    if (--shared.scopes == 0)
        shared.value.reset();
}

Result<Buffer> ReadSetupSettings()
{
    if (shared.scopes == 0)
        return ReadWorkingCopy(SetupSettings);
    if (!shared.value)
        shared.value = TRY(ReadWorkingCopy(SetupSettings));
    return Buffer::CopyOf(shared.value->AsBytes());
}

EFI_STATUS WriteSetupByte(usize offset, u8 value)
{
    return WriteByte(SetupSettings, offset, value);
}

bool ReadEzConfigFlag()
{
    std::array<u8, 5> data{};
    const Result<usize> read = ReadVariableInto(Nv::EzConfigData, data);
    return read && data[0] != 0;
}

u8 GetCpuEzOcSetting()
{
    return SetupByte(offsetof(SetupVariable, cpuEzOverclock));
}

void LoadOptimizedCpuOcSetting()
{
    const SetupLists& lists = OwnSetupData().Current();
    for (u32 pageIndex = 0; pageIndex < lists.pages.size(); ++pageIndex) {
        const SetupPage page = lists.Page(pageIndex);
        if (!page.Record().package)
            continue;
        for (u32 index = 0; index < page.ControlCount(); ++index) {
            const SetupControlRecord& control = page.Control(index);
            if (!control.question || !Has(control.flags, ControlFlags::CallsDriver) || control.valueWidth == 0 ||
                GetControlStorageWidth(control) == 0)
                continue;
            const std::optional<String> prompt =
                FindHiiStringIn(control.package, static_cast<StringId>(control.prompt), "en-US");
            if (!prompt || *prompt != u"Load Optimized CPU OC Setting")
                continue;
            static_cast<void>(
                RunQuestionCallback(control, control.questionId, IfrValueType::Number8, QuestionCallback::Change));
            return;
        }
    }
}

void CycleCpuFanMode(u8 hardwareIndex)
{
    const usize offset = hardwareIndex < FanModeOffsets.size() ? FanModeOffsets[hardwareIndex] : FanModeOffsets[0];
    static_cast<void>(ChangeWorkingCopy(SetupSettings, [&](Buffer& bytes) {
        if (offset >= bytes.size())
            return false;
        u8& mode = bytes[offset];
        switch (static_cast<FanMode>(mode)) {
        case FanMode::Customize:
            mode = u8(FanMode::Performance);
            break;
        case FanMode::Silent:
        case FanMode::Standard:
        case FanMode::Performance:
            mode = static_cast<u8>(mode + 1);
            break;
        case FanMode::FullSpeed:
            mode = u8(FanMode::Silent);
            break;
        default:
            break;
        }
        return true;
    }));
}

EFI_STATUS GetCsmSetting(u8& value)
{
    return ReadByte(SetupSettings, offsetof(SetupVariable, csm), value);
}

EFI_STATUS SetCsmSetting(u8 value)
{
    return WriteByte(SetupSettings, offsetof(SetupVariable, csm), value);
}

EFI_STATUS GetSecureBootSetting(u8& value)
{
    return ReadByte(Nv::SecureBootSetup, 0, value);
}

EFI_STATUS SetSecureBootSetting(u8 value)
{
    return WriteByte(Nv::SecureBootSetup, 0, value);
}

EFI_STATUS GetPlatformConfigByte(u8& value)
{
    return ReadByte(Nv::TorvexPlatformConfig, 0, value);
}

EFI_STATUS SetPlatformConfigByte(u8 value)
{
    return WriteByte(Nv::TorvexPlatformConfig, 0, value);
}

bool IsXmpAvailable()
{
    const Result<NBPlatformDataRecord> data = ReadPlatformData();
    return data && (data->xmpProfile1 != 0 || data->xmpProfile2 != 0);
}

u8 GetXmpProfileSetting()
{
    return SetupByte(offsetof(SetupVariable, xmpProfile));
}

u16 GetXmpProfileCount()
{
    const Result<NBPlatformDataRecord> data = ReadPlatformData();
    if (!data || data->xmpProfile1 == 0)
        return 0;
    return data->xmpProfile2 != 0 ? 2 : 1;
}

// The map's base clocks are in thousandths of the standard one; up to the slow speed the memory takes the slow
// speed map, and above the gear-down speed it runs without gear-down. In MT/s.
constexpr u32 BaseClockScale = 1000;
constexpr u32 SlowSpeed = 2400;
constexpr u32 GearDownSpeed = 2133;

void ApplyXmpSpeedMap()
{
    Result<Buffer> read = ReadSetupSettings();
    if (!read)
        return;
    Buffer& setup = *read;
    if (const auto* spd = FindProtocol<SpdDataProtocol>()) {
        const u8 profile = setup[offsetof(SetupVariable, xmpProfile)];
        const u32 profileSpeed = profile == 1 ? spd->xmpProfile1Speed : profile == 2 ? spd->xmpProfile2Speed : 0;
        if (profileSpeed == 0) {
            SetField<u16>(setup, FrequencyOffset, 0);
            SetField<u16>(setup, BaseClockOffset, 0);
        } else {
            const bool kit = MemoryHobNamesTheKit();
            const bool boardFlag = BoardFlagSet();
            for (const SpeedMapRow& row : XmpSpeedMap) {
                if (row.speed != profileSpeed)
                    continue;
                const bool applies = row.condition == SpeedMapRow::Always ||
                                     (row.condition == SpeedMapRow::BoardFlagClear && !boardFlag) ||
                                     (row.condition == SpeedMapRow::Kit && kit && boardFlag);
                if (applies) {
                    SetField<u16>(setup, FrequencyOffset, row.frequency);
                    SetField<u16>(setup, BaseClockOffset, row.baseClock);
                }
                break;
            }
        }
        // The speed that the memory will run at.
        u32 effective = Field<u16>(setup, FrequencyOffset);
        if (effective == 0)
            effective = profileSpeed != 0 ? profileSpeed : spd->standardSpeed;
        if (const u16 baseClock = Field<u16>(setup, BaseClockOffset); baseClock != 0)
            effective = effective * baseClock / BaseClockScale;
        const bool slow = effective <= SlowSpeed;
        setup[offsetof(SetupVariable, dramSpeedMapOverride)] = 0;
        setup[offsetof(SetupVariable, dramSpeedMap) + 0] = slow ? 1 : 0;
        setup[offsetof(SetupVariable, dramSpeedMap) + 1] = slow ? 2 : 0;
        setup[offsetof(SetupVariable, dramSpeedMap) + 2] = slow ? 2 : 0;
        setup[offsetof(SetupVariable, spreadSpectrum)] = 0;
        if (effective > GearDownSpeed)
            setup[offsetof(SetupVariable, memoryGearDown)] = 0;
    }
    shared.value.reset();
    static_cast<void>(WriteWorkingCopy(SetupSettings, setup.AsBytes()));
}

const std::array<EasyToggleRow, 2> EasyToggleTable{{
    {Str::CsmToggle, GetCsmSetting, SetCsmSetting, {{{0, Str::ToggleDisabled}, {1, Str::ToggleEnabled}}}},
    {Str::SecureBootToggle,
     GetSecureBootSetting,
     SetSecureBootSetting,
     {{{0, Str::ToggleDisabled}, {1, Str::ToggleEnabled}}}},
}};

void SelectHwMonitorBank(u8 keep, u8 set)
{
    constexpr u8 BankRegister = 0x4E;
    Hardware::OutPort<u8>(HwMonitorIndexPort, BankRegister);
    const u8 old = Hardware::InPort<u8>(HwMonitorDataPort);
    Hardware::OutPort<u8>(HwMonitorDataPort, static_cast<u8>((old & keep) | set));
}

u8 ReadHwMonitorRegister(u8 reg)
{
    Hardware::OutPort<u8>(HwMonitorIndexPort, reg);
    return Hardware::InPort<u8>(HwMonitorDataPort);
}

u16 ReadFanSpeed(u8 fan)
{
    // The counter's high and low register of each fan, in bank 4.
    constexpr std::array<std::array<u8, 2>, 6> Counters{{
        {0xC2, 0xC3},
        {0xC4, 0xC5},
        {0xC6, 0xC7},
        {0xC8, 0xC9},
        {0xCA, 0xCB},
        {0xC0, 0xC1},
    }};
    if (fan >= Counters.size())
        return 0;
    // The bits of the bank register that stay, the fans' bank, and the little noise that a stopped fan's counter shows.
    constexpr u8 KeepOutsideBank = 0xF4;
    constexpr u8 FanBank = 0x04;
    constexpr u16 CounterNoise = 164;
    SelectHwMonitorBank(KeepOutsideBank, FanBank);
    const u8 high = ReadHwMonitorRegister(Counters[fan][0]);
    SelectHwMonitorBank(KeepOutsideBank, FanBank);
    const u8 low = ReadHwMonitorRegister(Counters[fan][1]);
    const u16 speed = static_cast<u16>(high * 256 + low);
    return speed <= CounterNoise ? 0 : speed;
}

std::optional<String> FormatReading(i64 value, ReadingUnit unit, u8 decimals)
{
    if (value < 0 || (unit != ReadingUnit::Plain && unit != ReadingUnit::Degrees && unit != ReadingUnit::Rpm))
        return std::nullopt;
    // At most five digits are shown: larger readings keep their low digits.
    String digits;
    u64 rest = static_cast<u64>(value);
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + rest % 10));
        rest /= 10;
    } while (rest != 0 && digits.size() < 5);
    String text;
    if (decimals == 0) {
        text = digits;
    } else {
        text = digits.size() > decimals ? digits.substr(0, digits.size() - decimals) : String(u"0");
        text += u'.';
        if (digits.size() < decimals)
            text += String(decimals - digits.size(), u'0') + digits;
        else
            text += digits.substr(digits.size() - decimals);
    }
    if (unit == ReadingUnit::Rpm)
        text += u" RPM";
    return text;
}

void FillFirstDynamicString()
{
    const DynamicStringProtocol* service = DynamicStrings();
    if (!service || service->firstListCount == 0)
        return;
    CopyHiiStringToAllLanguages(OwnStrings(), Str::SystemLineFirst, service->package, service->firstList);
}

void RefreshDynamicStrings()
{
    const DynamicStringProtocol* service = DynamicStrings();
    if (!service)
        return;
    const HiiHandle own = OwnStrings();
    const usize slots = std::min<usize>(service->secondListCount, service->secondList.size());
    for (usize i = 0; i < slots; ++i)
        CopyHiiStringToAllLanguages(own, static_cast<StringId>(Str::SlotLabel1 + i), service->package,
                                    service->secondList[i]);
    // The last candidate that holds a text of its own; a source text equal to our placeholder counts as empty.
    const auto differs = [&](StringId placeholder, StringId source) {
        return FindHiiStringIn(own, placeholder, "en-US") != FindHiiStringIn(service->package, source, "en-US");
    };
    const auto& candidates = service->systemLineCandidates;
    StringId chosen = candidates[0];
    if (differs(Str::DynamicPlaceholderB, candidates[2]))
        chosen = candidates[2];
    else if (differs(Str::DynamicPlaceholderA, candidates[1]))
        chosen = candidates[1];
    CopyHiiStringToAllLanguages(own, Str::SystemLineSecond, service->package, chosen);
    CopyHiiStringToAllLanguages(own, Str::XmpProfile1Description, service->package, service->profileDescriptions[0]);
    CopyHiiStringToAllLanguages(own, Str::XmpProfile2Description, service->package, service->profileDescriptions[1]);
}

u32 DynamicSlotValue(usize slot)
{
    const DynamicStringProtocol* service = DynamicStrings();
    return service && slot < service->slotValues.size() ? service->slotValues[slot] : 0;
}

void ForgetFilledStrings()
{
    filledStrings.reset();
    dynamicStrings = nullptr;
}

void CopyHiiStringToAllLanguages(HiiHandle ownHandle, StringId ownId, HiiHandle sourceHandle, StringId sourceId)
{
    if (filledStrings.test(ownId))
        return;
    const Result<std::string> languages = GetSupportedLanguages(ownHandle);
    if (!languages)
        return;
    bool filled = false;
    for (const std::string_view language : SplitLanguageCodes(*languages)) {
        const std::optional<String> format = FindHiiStringIn(ownHandle, ownId, language);
        if (!format)
            continue;
        // A language that the source lacks shows its English text rather than nothing.
        const std::optional<String> source = FindHiiString(sourceHandle, sourceId, language);
        if (!source)
            continue;
        // The source's text is the argument, never the format.
        const String text = FormatString(1024, *format, StringView(StripTextEscapes(*source)));
        filled |= StoreHiiString(ownHandle, ownId, language, text).has_value();
    }
    if (filled)
        filledStrings.set(ownId);
}

void SetHiiStringFormatted(HiiHandle package, StringId id, FormatArguments arguments)
{
    if (package == OwnStrings() && filledStrings.test(id))
        return;
    const Result<std::string> languages = GetSupportedLanguages(package);
    if (!languages)
        return;
    bool filled = false;
    for (const std::string_view language : SplitLanguageCodes(*languages)) {
        const std::optional<String> format = FindHiiStringIn(package, id, language);
        if (!format)
            continue;
        filled |= StoreHiiString(package, id, language, FormatStringV(1024, *format, arguments)).has_value();
    }
    if (filled && package == OwnStrings())
        filledStrings.set(id);
}
