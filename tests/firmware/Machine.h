// A whole machine for a test: firmware of our own under the driver and the board, in this process. It keeps NVRAM,
// disks and a virtual clock; every boot gets fresh boot services. The firmware is strict: a misuse of its services
// (waiting at a raised priority, a bad or double free, a closed event or a stale handle, an entry that fails and
// leaves things behind, pool memory leaked by the end of a test) fails the test, with what was misused.
//
//     Machine machine;                   // powered off: NVRAM with the firmware's own variables
//     machine.Boot();                    // a fresh boot that runs the board, until it waits for something
//     machine.EnterSetup().Choose(u"Quiet Boot", u"Disabled");  // a boot into setup, and a question answered there
//     machine.Boot(DriverEntry);         // ... or runs one entry of ours, with an image handle of its own
//     machine.Attach();                  // ... or runs nothing: the test calls the driver's code itself
//     machine.Run([&] { ... });          // code of the test's, on the boot's own stack (it may wait or reset)
//     machine.Advance(500ms);            // time passes: timers fire, and the boot runs as far as it can
//     machine.RunUntil([&] { return machine.WasReset(); }, 10s);
//     machine.WasReset(); machine.Reset()->type;  // how the last boot ended
//     machine.Nvram().Read(u"BootOrder"); machine.Nvram().Protect(u"Lang"); machine.Nvram().FailWrites(...);
//     machine.Pool().FailNext(1); machine.Pool().FailAbove(4096); machine.Pool().Outstanding();
//     machine.Press({keys::F2, keys::Enter}); machine.Type(u"1234");
//     machine.Shows(u"Boot Menu"); machine.Screen().Pixel(10, 10);
//     machine.MoveMouse(5, 0, true);     // with Machine machine({.mouse = true}); .tablet, Touch() and ClickAt()
//     likewise machine.StatusCodes(); machine.AddGuidHob(guid, bytes); machine.RegisterDriver(fileGuid, entry); Machine
//     headless({.display = false});   // a machine without a display; see MachineSetup
//     machine.AddUsbStick(u"STICK").Write(u"\\EFI\\BOOT\\BOOTX64.EFI", bytes);  // before the boot that sees it
//     hosted::ImportFatImage(imageBytes, machine.AddDisk());  // a disk from a FAT image (FatImage.h)
//
// Nothing sleeps. The clock moves when the test advances it, when code stalls, and when code waits on the test's own
// stack (a wait there lets time pass until a timer fires). On the boot's stack a wait with nothing ready hands control
// back to the test, which then presses keys or lets time pass. A reset, or an image of someone else's taking over,
// abandons the boot where it stands; the next Boot() starts again over the same NVRAM and disks.
//
// Each boot publishes what the real platform's firmware would: the consoles (text output drawn on a display with
// four modes, a keyboard with Simple Text Input Ex), the HII database, strings, font and configuration routing,
// Unicode collation, device path text, the DXE services with a dispatcher that runs the driver files of firmware
// volumes by calling the entry points linked into the tests, the HOB list, status codes, file systems on the disks,
// and the architectural timers. Only one Machine exists at a time.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Result.h"
#include "tests/firmware/Boot.h"
#include "tests/firmware/Keys.h"
#include "tests/firmware/Nvram.h"
#include "tests/firmware/VirtualClock.h"

// The entries of our images; the board's only when it is linked in.
extern "C" EFI_STATUS EFIAPI BoardEntry(EfiHandle image, EfiSystemTable* systemTable) __attribute__((weak));

namespace hosted {

class Fiber;

// What the machine has.
struct MachineSetup {
    bool display = true;
    // The monitor's preferred size, which its EDID gives.
    u32 monitorWidth = 1024;
    u32 monitorHeight = 768;
    // English collation, in both of its protocols, as the firmware's own driver for it provides.
    bool unicodeCollation = true;
    // Pointer devices. The real platform's USB tablet adds no pointer protocol, so by default there is none.
    bool mouse = false;
    bool tablet = false;
};

class Machine {
public:
    explicit Machine(MachineSetup setup = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Boots: each ends the boot before it and starts from fresh boot services.
    void Boot();
    // Boots and asks for setup at POST, until setup shows its first screen: the easy page, unless the board's
    // settings or the user's level choose the advanced pages.
    Machine& EnterSetup();
    // The same, then F6 from the easy page to the advanced pages, as the user would.
    Machine& EnterAdvancedSetup();
    // F6 when the easy page shows.
    Machine& LeaveEasyMode();
    // On the setup screen: moves to the question of that prompt, opens its options and picks the one of that text.
    Machine& Choose(std::u16string_view prompt, std::u16string_view option);
    // On the setup screen: moves to the row of that prompt and presses Enter on it.
    Machine& Select(std::u16string_view prompt);
    // Whether a page of setup shows a row of that prompt, which its conditions do not hide.
    bool Offers(std::u16string_view prompt);
    void Boot(EntryPoint entry);
    void Attach();
    // Runs `code` on the boot's stack, until it returns, waits with nothing ready, or ends the boot.
    void Run(std::function<void()> code);

    // Time.
    void Advance(Ticks duration);
    template <typename Rep, typename Period>
    void Advance(std::chrono::duration<Rep, Period> duration)
    {
        Advance(std::chrono::duration_cast<Ticks>(duration));
    }
    // Lets time pass until `condition` holds, checking after every timer; false when `limit` passed first.
    bool RunUntil(const std::function<bool()>& condition, Ticks limit);
    template <typename Rep, typename Period>
    bool RunUntil(const std::function<bool()>& condition, std::chrono::duration<Rep, Period> limit)
    {
        return RunUntil(condition, std::chrono::duration_cast<Ticks>(limit));
    }
    // Lets the boot run, without time passing, until it waits with nothing ready.
    void Settle();

    // How the last boot went.
    bool Running() const;
    bool WasReset() const;
    struct ResetRecord {
        ResetType type;
        EFI_STATUS status;
    };
    std::optional<ResetRecord> Reset() const;
    // What the boot's first image's entry returned, once it has.
    std::optional<EFI_STATUS> EntryStatus() const { return entryStatus_; }
    // The file path of the image of someone else's that took the machine over, if one did.
    std::optional<std::vector<u8>> HandedOverTo() const;

    // The consoles: the display's pixels, the text console's grid, and the keyboard.
    Display& Screen();
    TextConsole& Text() { return *CurrentBoot().console; }
    // On the text console, or drawn onto the display by the font service and not drawn over since.
    bool Shows(std::u16string_view text);
    // Each key is pressed, and the boot runs until it waits again, before the next.
    void Press(Key key);
    void Press(std::initializer_list<Key> keys);
    void Type(std::u16string_view text);
    // The pointer devices move, and the boot runs until it waits again.
    void MoveMouse(i32 dx, i32 dy, bool left = false, bool right = false);
    void Touch(u64 x, u64 y, bool pressed);
    // The tablet at a pixel of the screen, as a person clicks: there first, then down and up, a moment apart; then
    // a second passes, so that the next click makes no double click with it.
    void ClickAt(u32 x, u32 y);

    // The parts of the machine.
    const MachineSetup& Setup() const { return setup_; }
    VirtualClock& Clock() { return clock_; }
    hosted::Nvram& Nvram() { return nvram_; }
    PoolMemory& Pool() { return CurrentBoot().pool; }
    ProtocolDatabase& Protocols() { return CurrentBoot().protocols; }
    Events& Events() { return CurrentBoot().events; }
    EfiSystemTable& SystemTable() { return CurrentBoot().systemTable; }
    // The image handle of the boot's first image, or of the test after Attach().
    EfiHandle ImageHandle() const { return image_; }
    hosted::Boot& CurrentBoot();

    // Disks, each one volume, kept from boot to boot; a boot finds those that were there when it started. A system
    // disk on the SATA controller, or a USB stick, which is removable.
    FileTree& AddDisk(std::u16string label = u"SYSTEM", std::u16string model = u"Hosted SATA Disk");
    FileTree& AddUsbStick(std::u16string label = u"USB", std::u16string model = u"Hosted USB Stick");
    // A disc in the optical drive on the SATA controller: removable, and written only by tests.
    FileTree& AddDisc(std::u16string label = u"DISC", std::u16string model = u"Hosted DVD Drive");
    std::vector<FileTree*> Disks() const;

    // What the earlier boot phases hand over: GUID extension HOBs, in the HOB list of every boot from the next on.
    void AddGuidHob(const Guid& name, std::vector<u8> data) { guidHobs_.emplace_back(name, std::move(data)); }
    const std::vector<std::pair<Guid, std::vector<u8>>>& GuidHobs() const { return guidHobs_; }
    // The boot mode that the HOB list's handoff table gives every boot from the next on; 0, a full configuration,
    // until it is set.
    void SetBootMode(u32 mode) { bootMode_ = mode; }
    u32 BootMode() const { return bootMode_; }

    // From the next boot on, nobody installs that protocol: a platform without the service.
    void Withhold(const Guid& protocol) { withheld_.push_back(protocol); }
    const std::vector<Guid>& Withheld() const { return withheld_; }

    // The entry that the dispatcher runs for a driver file of that name. Any other driver file runs the driver that
    // is linked into the tests.
    void RegisterDriver(const Guid& file, EntryPoint entry) { drivers_.emplace_back(file, entry); }
    EntryPoint DriverFor(const Guid& file) const;
    // An image file of exactly these bytes runs this entry when it is started, as a program that returns would;
    // any other image file takes the machine over.
    void RegisterProgram(std::vector<u8> bytes, EntryPoint entry) { programs_.emplace_back(std::move(bytes), entry); }
    EntryPoint ProgramFor(const std::vector<u8>& bytes) const;

    // The status codes reported in this boot.
    const std::vector<ReportedStatusCode>& StatusCodes() { return CurrentBoot().statusCodes; }

    // With Fiber::paintStacks set before the boot: the deepest that any stack of the boot's code was written.
    usize DeepestStackUse() const;

    // The pool of the machine's boot, for the driver's `new (std::nothrow)` (ObjectMemory.cpp): null when no machine
    // has a boot that runs an entry of ours (after Attach() the objects that the test's calls make stay the host's),
    // when the boot has ended and `ended` is false, and on a thread of the test's other than the machine's.
    static PoolMemory* BootPool(bool ended);

    // For the firmware's services that reach outside a boot.
    Result<std::vector<u8>> ReadFileAt(const EfiDevicePath* path);
    usize HiiMark() const;
    std::string HiiLeftSince(usize mark) const;

private:
    void PowerOn(EntryPoint entry, bool runEntry);
    void EndBoot();
    void Resume(Ticks deadline);
    bool Idle();

    MachineSetup setup_;
    VirtualClock clock_;
    hosted::Nvram nvram_;
    std::unique_ptr<hosted::Boot> boot_;
    std::unique_ptr<Fiber> fiber_;
    std::vector<std::unique_ptr<Fiber>> fibers_;
    EfiHandle image_ = nullptr;
    std::optional<EFI_STATUS> entryStatus_;
    bool entryRuns_ = false;
    Ticks deadline_{};
    std::vector<std::pair<Guid, std::vector<u8>>> guidHobs_;
    u32 bootMode_ = 0;
    std::vector<std::pair<Guid, EntryPoint>> drivers_;
    std::vector<std::pair<std::vector<u8>, EntryPoint>> programs_;
    std::vector<std::unique_ptr<FileTree>> disks_;
    std::vector<Guid> withheld_;
};

}  // namespace hosted

using hosted::Machine;
