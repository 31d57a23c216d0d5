/*
 * Brings one boot of the hosted firmware to life and ends it. The constructor fills the service
 * tables and installs the protocols that the Machine's setup asks for. Services are plain function
 * pointers without an object, so they find the running boot through a single global pointer. Each
 * change to a sealed table has to be followed by Seal, or its checksum no longer fits. A boot is
 * ended by abandoning the fiber it runs on, so code after that point is not reached.
 */
#include "tests/firmware/Boot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/firmware/Fiber.h"
#include "tests/firmware/Machine.h"
#include "tests/firmware/Misuse.h"
#include "tests/firmware/UnicodeCollation.h"

namespace hosted {

namespace {

// The boot that service calls are directed to. It is set by the constructor and is null while no
// boot exists.
constinit Boot* current = nullptr;

constexpr u64 SystemTableSignature = 0x5453595320494249;      // "IBI SYST"
constexpr u64 BootServicesSignature = 0x56524553544F4F42;     // "BOOTSERV"
constexpr u64 RuntimeServicesSignature = 0x56524553544E5552;  // "RUNTSERV"
// The major number is in the upper half and the minor in the lower: 0x00020046.
constexpr u32 SpecificationRevision = (2 << 16) | 70;

// The usual reflected CRC-32, worked out bit by bit, with the register inverted at the start and
// at the end. UEFI table headers use this form.
u32 Crc32(const void* data, usize size)
{
    u32 crc = 0xFFFFFFFF;
    for (usize i = 0; i < size; ++i) {
        crc ^= static_cast<const u8*>(data)[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

// Lets a registered handler act first. If it returns, or there is none, the boot ends as a cold
// reset. The status and type are stored before End, which does not come back here.
void EFIAPI WatchdogExpired(EfiEvent, void* context)
{
    auto* boot = static_cast<Boot*>(context);
    if (boot->watchdogHandler)
        boot->watchdogHandler(boot->watchdogPeriod);
    boot->resetStatus = EFI_TIMEOUT;
    boot->resetType = ResetType::Cold;
    boot->End(BootEnd::Reset);
}

}  // namespace

// The order matters. current is set first, so that a service called during set-up already finds
// this boot. The withheld list is handed over before the first protocol is installed. FillTables
// comes before InstallConsoles, which adds the consoles to the system table and seals it again,
// and the watchdog event exists before the watchdog protocol that can arm it is published.
Boot::Boot(Machine& owner) : machine(owner), events(owner.Clock()), protocols(events, pool)
{
    current = this;
    protocols.Withhold(owner.Withheld());
    FillTables();
    events.Create(0x80000200, Tpl::Notify, WatchdogExpired, this, nullptr, &watchdog_);
    FillDxeServices();
    BuildHobList();
    InstallStatusCode();
    InstallHii();
    InstallConsoles();
    InstallArchitecturalTimers();
    EfiHandle text = nullptr;
    protocols.Install(&text, &EfiDevicePathToTextProtocol::Id, InterfaceType::Native, pathText.Protocol());
    // Both GUIDs go on one handle. A setup without collation publishes neither.
    if (machine.Setup().unicodeCollation) {
        EfiHandle collation = nullptr;
        protocols.InstallMultiple(&collation, {{&EfiUnicodeCollationProtocol::Id, EnglishCollation()},
                                               {&EfiUnicodeCollationProtocol::OlderId, EnglishCollationOlder()}});
    }
    for (FileTree* disk : machine.Disks())
        files.Publish(*disk);
}

void Boot::InstallConsoles()
{
    if (machine.Setup().display) {
        display = std::make_unique<Display>(pool);
        adapter = std::make_unique<DisplayAdapter>(machine.Setup().monitorWidth, machine.Setup().monitorHeight);
        EfiHandle pci = nullptr;
        protocols.InstallMultiple(&pci, {{&EfiPciIoProtocol::Id, adapter->Protocol()},
                                         {&EfiDevicePath::Id, const_cast<u8*>(display->AdapterPath().data())}});
        EfiHandle output = nullptr;
        protocols.InstallMultiple(&output, {{&EfiGraphicsOutputProtocol::Id, display->Protocol()},
                                            {&EfiDevicePath::Id, const_cast<u8*>(display->DevicePath().data())}});
    }
    // Comes after the display block because it takes the display's address, which is null when the
    // setup has none.
    console = std::make_unique<TextConsole>(display.get());
    // As on the real firmware, the console's input and output are handles of their own.
    EfiHandle output = nullptr;
    protocols.Install(&output, &EfiSimpleTextOutputProtocol::Id, InterfaceType::Native, console->Protocol());
    EfiHandle input = nullptr;
    protocols.InstallMultiple(&input, {{&EfiSimpleTextInputProtocol::Id, keyboard.In()},
                                       {&EfiSimpleTextInputExProtocol::Id, keyboard.InEx()}});
    // Standard error shares the handle and the protocol of the normal output.
    systemTable.consoleOutHandle = systemTable.standardErrorHandle = output;
    systemTable.conOut = systemTable.stdErr = console->Protocol();
    systemTable.consoleInHandle = input;
    if (machine.Setup().mouse) {
        mouse = std::make_unique<Mouse>(events);
        EfiHandle handle = nullptr;
        protocols.Install(&handle, &EfiSimplePointerProtocol::Id, InterfaceType::Native, mouse->Protocol());
    }
    if (machine.Setup().tablet) {
        tablet = std::make_unique<Tablet>(events);
        EfiHandle handle = nullptr;
        protocols.Install(&handle, &EfiAbsolutePointerProtocol::Id, InterfaceType::Native, tablet->Protocol());
    }
    systemTable.conIn = keyboard.In();
    // The console fields were changed after FillTables had sealed the table, so the checksum is
    // renewed once they are all set.
    Seal(systemTable.header);
}

void Boot::InstallHii()
{
    EfiHandle handle = nullptr;
    protocols.InstallMultiple(&handle, {{&EfiHiiDatabaseProtocol::Id, hii.DatabaseProtocol()},
                                        {&EfiHiiStringProtocol::Id, hii.StringProtocol()},
                                        {&EfiHiiFontProtocol::Id, font.Protocol()},
                                        {&EfiHiiConfigRoutingProtocol::Id, configRouting.Protocol()}});
}

Boot::~Boot()
{
    // If a newer boot has already taken over, its pointer must survive the end of this one.
    if (current == this)
        current = nullptr;
}

// Stops the whole process if there is no boot, since a service has nothing to work on and no
// caller to report to. Code that may run without a boot has to ask Exists first.
Boot& Boot::Current()
{
    if (!current) {
        std::fputs("hosted firmware: a service was called while no machine is running\n", stderr);
        std::abort();
    }
    return *current;
}

bool Boot::Exists()
{
    return current != nullptr;
}

// The checksum covers its own field as zero, so that is cleared first. headerSize must already
// hold the size of the whole table, since it decides how many bytes are summed.
void Boot::Seal(EfiTableHeader& header)
{
    header.crc32 = 0;
    header.crc32 = Crc32(&header, header.headerSize);
}

// Each table gets its header, then its contents, then its seal. The system table points at members
// of this Boot, so none of these pointers may be used after the Boot is destroyed.
void Boot::FillTables()
{
    bootServices.header = {BootServicesSignature, SpecificationRevision, sizeof(EfiBootServices), 0, 0};
    FillBootServices(bootServices);
    Seal(bootServices.header);

    runtimeServices.header = {RuntimeServicesSignature, SpecificationRevision, sizeof(EfiRuntimeServices), 0, 0};
    FillRuntimeServices(runtimeServices);
    Seal(runtimeServices.header);

    systemTable.header = {SystemTableSignature, SpecificationRevision, sizeof(EfiSystemTable), 0, 0};
    systemTable.firmwareVendor = u"Hosted Test Firmware";
    systemTable.firmwareRevision = 0x00010000;
    systemTable.bootServices = &bootServices;
    systemTable.runtimeServices = &runtimeServices;
    systemTable.configurationTables = configuration_.data();
    systemTable.configurationTableCount = 0;
    Seal(systemTable.header);
}

// A non-null table adds an entry or replaces the one with the same GUID, so a GUID appears at most
// once. A null table removes the entry, or returns EFI_NOT_FOUND if there is none.
EFI_STATUS Boot::InstallConfigurationTable(const Guid* guid, void* table)
{
    if (!events.CheckTpl("InstallConfigurationTable", Tpl::Notify))
        return EFI_UNSUPPORTED;
    if (!guid)
        return EFI_INVALID_PARAMETER;
    const auto found =
        std::ranges::find_if(configuration_, [guid](const auto& entry) { return entry.vendor == *guid; });
    if (table) {
        if (found != configuration_.end())
            found->table = table;
        else
            configuration_.push_back({*guid, table});
    } else {
        if (found == configuration_.end())
            return EFI_NOT_FOUND;
        configuration_.erase(found);
    }
    // Adding an entry can move the vector's storage, so the published pointer is renewed along
    // with the count. Both are sealed before the event group is signalled, so that listeners see
    // the finished table.
    systemTable.configurationTables = configuration_.data();
    systemTable.configurationTableCount = configuration_.size();
    Seal(systemTable.header);
    // Whoever waits for the table hears of it through the event group of its GUID.
    events.SignalGroup(*guid);
    return EFI_SUCCESS;
}

// Zero seconds turns the watchdog off, whatever the code.
EFI_STATUS Boot::SetWatchdogTimer(usize seconds, u64 code)
{
    if (!events.CheckTpl("SetWatchdogTimer", Tpl::Callback))
        return EFI_UNSUPPORTED;
    // The codes below 0x10000 are the firmware's.
    if (seconds != 0 && code <= 0xFFFF)
        return EFI_INVALID_PARAMETER;
    // Seconds become units of 100 ns: 5 seconds give 50,000,000. Widening to u64 comes before the
    // multiplication.
    return ArmWatchdog(u64{seconds} * 10'000'000);
}

// Takes 100 ns units. The period is kept for GetWatchdogPeriod and for the handler called on
// expiry. Zero cancels the timer, and another value starts the countdown afresh from now.
EFI_STATUS Boot::ArmWatchdog(u64 period)
{
    watchdogPeriod = period;
    return events.SetTimer(watchdog_, period == 0 ? TimerType::Cancel : TimerType::Relative, period);
}

EFI_STATUS Boot::Stall(usize microseconds)
{
    // Moves through virtual time instead of waiting: 50 microseconds are 500 ticks. Timers that
    // fall due in that span, the watchdog included, fire during the stall.
    events.RunTimersUntil(machine.Clock().Now() + Ticks{u64{microseconds} * 10});
    return EFI_SUCCESS;
}

// Records how the boot ended before leaving the fiber, since nothing after Abandon is run for this
// boot. Outside a fiber there is no stack to drop, so the process is aborted with a hint to use
// Machine::Run.
void Boot::End(BootEnd how)
{
    end = how;
    Fiber* fiber = Fiber::Current();
    if (!fiber) {
        std::fprintf(stderr,
                     "hosted firmware: the boot ended (%s) on the test's own stack, where it cannot be abandoned; "
                     "run the code with Machine::Run\n",
                     how == BootEnd::Reset ? "reset" : "handed over");
        std::abort();
    }
    fiber->Abandon();
}

}  // namespace hosted
