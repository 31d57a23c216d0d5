#include "post/hooks/PostWarnings.h"

#include <array>
#include <cstring>

#include "PostServicesProtocol.h"
#include "core/support/Event.h"
#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/PostState.h"
#include "core/support/Protocols.h"
#include "core/support/Scoped.h"
#include "platform/CmosAccess.h"
#include "platform/PostFlags.h"
#include "post/hooks/HookVariables.h"
#include "runtime/Hardware.h"
#include "strings/BoardHooks.h"
#include "uefi/DiskInfo.h"
#include "uefi/SimpleTextIn.h"

namespace {

constexpr u8 ClockNotSetMark = 0xA5;
constexpr u8 DefaultsLoadedMark = 0x5A;
constexpr u8 FailedBootSeconds = 10;
constexpr usize CountdownLineLimit = 64;

constexpr u16 SuperIoIndexPort = 0x2E;
constexpr u16 SuperIoDataPort = 0x2F;
constexpr u8 SuperIoUnlock = 0x87;
constexpr u8 SuperIoLock = 0xAA;
constexpr u8 SuperIoDeviceRegister = 7;
constexpr u8 SuperIoPlatformDevice = 0x0A;
constexpr u8 SuperIoRecordIndex = 0xE1;
constexpr u8 SuperIoRecordData = 0xE2;

constexpr u64 ThirtyTwoMebibytes = 0x2000000;

// For the length of a warning's wait, the POST hotkey poll leaves the keys to the warning: every half second it would
// otherwise take the key that the warning waits for, now and then, and drop it.
class [[nodiscard]] WarningKeys : Pinned {
public:
    WarningKeys() { Post().warningReadsKeys = true; }
    ~WarningKeys() { Post().warningReadsKeys = false; }
};

// Waits for F1, or for DEL or F2, which ask for setup. Other keys are ignored.
void WaitForContinueKey()
{
    EfiSimpleTextInputProtocol* in = SystemTable().conIn;
    if (!in)
        return;
    const WarningKeys keys;
    const ApplicationTpl waiting;
    while (true) {
        usize index = 0;
        if (Failed(BootServices().WaitForEvent(1, &in->waitForKey, &index)))
            return;
        EfiInputKey key{};
        if (Failed(in->ReadKeyStroke(in, &key)))
            continue;
        if (key.scanCode == ScanCode::F1)
            return;
        if (key.scanCode == ScanCode::Delete || key.scanCode == ScanCode::F2) {
            Post().setupRequested = true;
            return;
        }
    }
}

u8 ReadToken(CmosAccessProtocol* cmos, u16 token)
{
    u8 value = 0;
    return Succeeded(cmos->ReadToken(cmos, token, &value)) ? value : 0;
}

// The platform's records in the super-I/O's logical device 0x0A, each access in its own configuration session.
u8 ReadSuperIoRecord(u8 index)
{
    const auto enter = [] {
        Hardware::OutPort<u8>(SuperIoIndexPort, SuperIoUnlock);
        Hardware::OutPort<u8>(SuperIoIndexPort, SuperIoUnlock);
        Hardware::OutPort<u8>(SuperIoIndexPort, SuperIoDeviceRegister);
        Hardware::OutPort<u8>(SuperIoDataPort, SuperIoPlatformDevice);
    };
    const auto leave = [] { Hardware::OutPort<u8>(SuperIoIndexPort, SuperIoLock); };
    enter();
    Hardware::OutPort<u8>(SuperIoIndexPort, SuperIoRecordIndex);
    Hardware::OutPort<u8>(SuperIoDataPort, index);
    leave();
    enter();
    Hardware::OutPort<u8>(SuperIoIndexPort, SuperIoRecordData);
    const u8 value = Hardware::InPort<u8>(SuperIoDataPort);
    leave();
    return value;
}

template <typename T>
T IdentifyAt(const std::array<u16, 256>& words, usize word)
{
    T value{};
    std::memcpy(&value, words.data() + word, sizeof(T));
    return value;
}

void Print(PostServicesProtocol* post, StringId text)
{
    post->PrintPostMessageLine(LoadConsoleString(text).c_str());
}

}  // namespace

bool HasAtaDisk32MiB()
{
    for (const EfiHandle handle : HandlesWith<EfiDiskInfoProtocol>()) {
        auto* info = FindProtocol<EfiDiskInfoProtocol>(handle);
        std::array<u16, 256> words{};
        u32 size = sizeof(words);
        if (!info || Failed(info->Identify(info, words.data(), &size)) || size < sizeof(words))
            continue;
        if (words[0] & 0x8000)
            continue;  // Not an ATA device.
        u64 sectors = IdentifyAt<u32>(words, 60);
        u64 sectorSize = 512;
        if (words[83] & 0x400) {
            sectors = IdentifyAt<u64>(words, 100);
            if ((words[106] & 0xD000) == 0x5000)
                sectorSize = u64{IdentifyAt<u32>(words, 117)} * 2;
        }
        u64 bytes = 0;
        if (!__builtin_mul_overflow(sectors, sectorSize, &bytes) && bytes == ThirtyTwoMebibytes)
            return true;
    }
    return false;
}

EFI_STATUS ShowPostWarnings()
{
    auto* cmos = TRY(LocateProtocol<CmosAccessProtocol>());
    if (HasAtaDisk32MiB())
        return EFI_SUCCESS;
    auto* post = TRY(LocateProtocol<PostServicesProtocol>());
    const bool clockNotSet = ReadToken(cmos, cmos_token::ClockNotSet) == ClockNotSetMark;
    const bool defaultsLoaded = ReadToken(cmos, cmos_token::DefaultsLoaded) == DefaultsLoadedMark;
    ReadToken(cmos, cmos_token::DefaultsLoadedCompanion);
    if (clockNotSet || defaultsLoaded) {
        post->SwitchLogoToTextScreen();
        post->PrintPostMessageLine(u" ");
        Print(post, clockNotSet ? Str::CmosDateTimeNotSet : Str::FirmwareDefaultsLoaded);
        Print(post, Str::PressF2ToRunSetup);
        WaitForContinueKey();
        cmos->WriteToken(cmos, cmos_token::ClockNotSet, 0);
        cmos->WriteToken(cmos, cmos_token::DefaultsLoaded, 0);
        cmos->WriteToken(cmos, cmos_token::DefaultsLoadedCompanion, 0);
    }
    // The platform's records are read for the platform's sake; nothing here uses them.
    for (u16 token = 0; token < 8; ++token)
        ReadToken(cmos, static_cast<u16>(cmos_token::FirstPlatformRecord + token * 8));
    for (u8 index = 0; index < 8; ++index)
        ReadSuperIoRecord(index);
    post->PrintPostMessageLine(u" ");
    return EFI_SUCCESS;
}

EFI_STATUS ShowFailedBootWarning()
{
    auto* flags = TRY(LocateProtocol<PlatformPostFlagsProtocol>());
    if (!((flags->failedBootRetry != 0 || (flags->failedBoot != 0 && flags->failedBootHandled == 0)) &&
          flags->bootAttempted != 0))
        return EFI_SUCCESS;
    auto* post = TRY(LocateProtocol<PostServicesProtocol>());
    post->SwitchLogoToTextScreen();
    Print(post, Str::FailedBootWarning);
    post->PrintPostMessageLineEx(LoadConsoleString(Str::FailedBootTenSeconds).c_str(), 1);

    // The line is rewritten here, between keys, where nothing else prints.
    // A shorter line is padded to the first one's length, so that the carriage return leaves none of a longer line
    // behind it (9 seconds after 10).
    const usize firstLength = LoadConsoleString(Str::FailedBootTenSeconds).size();
    const auto showSecondsLeft = [&](u32 left) {
        if (left == 0) {
            Print(post, Str::FailedBootNow);
            return;
        }
        String line = FormatString(CountdownLineLimit, LoadConsoleString(Str::FailedBootSeconds), left);
        if (line.size() < firstLength && firstLength < CountdownLineLimit)
            line.append(firstLength - line.size(), u' ');
        post->PrintPostMessageLineEx(line.c_str(), 1);
    };
    EfiSimpleTextInputProtocol* in = SystemTable().conIn;
    const auto asksForSetup = [&] {
        EfiInputKey key{};
        return in && Succeeded(in->ReadKeyStroke(in, &key)) &&
               (key.scanCode == ScanCode::F2 || key.scanCode == ScanCode::Delete);
    };
    const WarningKeys keys;
    const ApplicationTpl waiting;
    u32 left = FailedBootSeconds;
    const auto second = StartTimerEvent(TimerType::Periodic, Seconds(1));
    while (left > 0) {
        if (second && in) {
            const std::array<EfiEvent, 2> events{in->waitForKey, second->Handle()};
            usize index = 0;
            if (Failed(BootServices().WaitForEvent(events.size(), events.data(), &index)))
                break;
            if (index == 1) {
                showSecondsLeft(--left);
                continue;
            }
        } else {
            // Without a timer to wait for, the seconds are counted in stalls, so that the countdown still ends.
            Stall(Seconds(1));
            showSecondsLeft(--left);
        }
        if (asksForSetup()) {
            flags->enterSetup = 1;
            return EFI_SUCCESS;
        }
    }
    return EFI_SUCCESS;
}

void MarkSetupRequestFromFlags()
{
    if (const auto* flags = FindProtocol<PlatformPostFlagsProtocol>(); flags && flags->enterSetup != 0)
        Post().setupRequested = true;
}

EFI_STATUS ShowCaseOpenWarning()
{
    const auto setup = TRY(ReadSetupVariable());
    if (setup->caseOpenWarning == 0)
        return EFI_SUCCESS;
    const auto opened = ReadVariable<u8>(Nv::CaseOpenStatus);
    if (!opened || *opened == 0)
        return EFI_SUCCESS;
    auto* post = TRY(LocateProtocol<PostServicesProtocol>());
    post->SwitchLogoToTextScreen();
    Print(post, Str::CaseOpenWarning);
    WaitForContinueKey();
    return EFI_SUCCESS;
}
