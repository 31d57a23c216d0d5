/*
 * Drives a simulated computer from a test by running boot code on fibers under a virtual clock.
 * PowerOn discards the previous boot, makes a new one and puts its entry on a fiber, unless the
 * test attaches itself. Resume then switches between the fibers until the boot ends or a deadline
 * is reached, and Idle is the other half: a wait with nothing ready lands there and either fires
 * timers or yields to the test. Both work from `deadline_`, `clock_` and `boot_`. Time control,
 * key and pointer input go through Resume, while NVRAM and disks outlast each boot.
 */
#include "tests/firmware/Machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/support/Firmware.h"
#include "tests/firmware/DevicePaths.h"
#include "tests/firmware/Fiber.h"
#include "tests/firmware/MachineHardware.h"
#include "tests/firmware/Misuse.h"

namespace hosted {

namespace {

// BootPool is static and finds its machine through this pointer, which is why a second Machine is
// refused.
constinit Machine* running = nullptr;
// The thread that made it, which the driver runs on.
std::thread::id machineThread;

// The reset control register resets the machine as ResetSystem does: cold with a full reset, else warm.
void ResetFromControlRegister(u8 value)
{
    // Only this bit is looked at: 0x0E contains it and gives Cold, 0x06 does not and gives Warm.
    constexpr u8 FullReset = 0x08;
    Boot& boot = Boot::Current();
    boot.resetType = (value & FullReset) != 0 ? ResetType::Cold : ResetType::Warm;
    boot.resetStatus = EFI_SUCCESS;
    boot.End(BootEnd::Reset);
}

}  // namespace

Machine::Machine(MachineSetup setup) : setup_(setup)
{
    if (running) {
        std::fputs("hosted firmware: only one Machine may exist at a time\n", stderr);
        std::abort();
    }
    running = this;
    machineThread = std::this_thread::get_id();
    OnResetControl(ResetFromControlRegister);
}

Machine::~Machine()
{
    // The boot ends while `running` still names this machine, so BootPool can find the pool as the
    // fibers are cleared.
    EndBoot();
    OnResetControl(nullptr);
    running = nullptr;
}

hosted::Boot& Machine::CurrentBoot()
{
    // A reference must be returned, so there is no way to report misuse and carry on. A boot that
    // has ended still counts, because `boot_` is kept until the next PowerOn or the destructor.
    if (!boot_) {
        std::fputs("hosted firmware: the machine has not been booted; call Boot() or Attach() first\n", stderr);
        std::abort();
    }
    return *boot_;
}

void Machine::Boot()
{
    // The declaration is weak, so its address is null when no board is linked in.
    if (!BoardEntry) {
        ReportMisuse("Machine::Boot", "the board is not linked into these tests; boot an entry of ours instead");
        return;
    }
    Boot(BoardEntry);
}

void Machine::Boot(EntryPoint entry)
{
    PowerOn(entry, true);
}

void Machine::Attach()
{
    PowerOn(nullptr, false);
}

void Machine::PowerOn(EntryPoint entry, bool runEntry)
{
    // The old boot goes first: its leak check needs its own pool, and its fibers must not be
    // resumed against the new boot.
    EndBoot();
    nvram_.PowerCycle();
    entryStatus_.reset();
    entryRuns_ = runEntry;
    boot_ = std::make_unique<hosted::Boot>(*this);
    // This hook connects a wait inside the boot to the scheduler in Resume.
    boot_->events.SetIdle([this] { return Idle(); });
    image_ = boot_->CreateImage(entry, boot_->protocols.FirmwareHandle(), nullptr,
                                PathBuilder().FilePath(runEntry ? u"\\board.efi" : u"\\test.efi").Build());
    // An attached boot gets no fiber: the test's own stack plays the image, and `entryStatus_`
    // stays empty.
    if (!runEntry) {
        AttachToFirmware(image_, &boot_->systemTable);
        return;
    }
    // The status is stored only when StartImage returns, so an entry that is still waiting, or
    // that reset the machine, leaves it empty.
    fibers_.push_back(std::make_unique<Fiber>([this] { entryStatus_ = boot_->StartImage(image_, nullptr, nullptr); }));
    Settle();
}

void Machine::EndBoot()
{
    // The first PowerOn, and the destructor of a machine that was never booted, arrive here
    // without a boot.
    if (!boot_)
        return;
    // A boot that is still running, with no image of ours resident, is the test's own: what it allocated it frees.
    if (boot_->end == BootEnd::Running && !boot_->HasResidentImage()) {
        std::string leaks;
        usize count = 0;
        for (const auto& block : boot_->pool.OutstandingSince(0)) {
            // Only the first eight blocks are listed but all are counted: twelve leaks give eight
            // lines and a total of 12.
            if (++count <= 8)
                leaks += "\n  " + std::to_string(block.size) + " bytes at " + Hex(reinterpret_cast<u64>(block.address));
        }
        if (count > 0)
            ReportMisuse("the end of the boot", std::to_string(count) + " pool blocks were never freed:" + leaks);
    }
    // What is on the fibers' stacks is abandoned, as a power cycle abandons it.
    fibers_.clear();
    // The boot is destroyed after the fibers, whose code works on it.
    boot_.reset();
}

usize Machine::DeepestStackUse() const
{
    usize deepest = 0;
    for (const auto& fiber : fibers_)
        deepest = std::max(deepest, fiber->DeepestUse());
    return deepest;
}

void Machine::Run(std::function<void()> code)
{
    if (CurrentBoot().end != BootEnd::Running) {
        ReportMisuse("Machine::Run", "the boot has ended; boot the machine again first");
        return;
    }
    fibers_.push_back(std::make_unique<Fiber>(std::move(code)));
    Settle();
}

// Returns true when the waiting code should look at its events again, and false when nothing could
// ever signal them.
bool Machine::Idle()
{
    hosted::Events& events = boot_->events;
    const auto due = events.NextDue();
    Fiber* fiber = Fiber::Current();
    if (!fiber) {
        // On the test's own stack, waiting lets time pass until a timer fires.
        if (!due) {
            ReportMisuse("WaitForEvent", "waits on the test's own stack for events that nothing can signal");
            return false;
        }
        events.RunTimersUntil(*due);
        return true;
    }
    // With a deadline of 500 ms, a timer due at 200 ms fires here and the wait goes on without
    // leaving the fiber. One due at 700 ms is left for a later Resume.
    if (due && *due <= deadline_) {
        events.RunTimersUntil(*due);
        return true;
    }
    // Nothing happens before the time that the test allowed: the test goes on, and this wait with it later.
    clock_.MoveTo(deadline_);
    // Control returns to Resume here. The call comes back when a later round resumes this fiber,
    // and the events are then checked anew.
    fiber->Yield();
    return true;
}

void Machine::Resume(Ticks deadline)
{
    // Without a boot there is nothing to run, which is no misuse. On a fiber, going on would
    // resume fibers from inside one of them.
    if (!boot_ || Fiber::Current()) {
        if (Fiber::Current())
            ReportMisuse("Machine", "the test's controls were used from code on the boot's stack");
        return;
    }
    // Idle reads this to decide how far a waiting fiber may move time.
    deadline_ = deadline;
    while (boot_->end == BootEnd::Running) {
        bool ran = false;
        bool finished = false;
        // An index is used because code on a fiber can reach Run, which appends to `fibers_` and
        // could invalidate an iterator.
        for (usize i = 0; i < fibers_.size() && boot_->end == BootEnd::Running; ++i) {
            if (!fibers_[i]->Done()) {
                fibers_[i]->Resume();
                ran = true;
                finished = finished || fibers_[i]->Done();
            }
        }
        if (boot_->end != BootEnd::Running)
            break;
        // Code that finished may have given the others what they wait for: they go round again.
        if (finished)
            continue;
        // A waiting fiber has already moved the clock to the deadline through Idle, so another
        // round would gain nothing.
        if (clock_.Now() >= deadline_ && ran)
            break;
        // No code is left to run until the deadline: the timers fire on a stack of their own, so that one that
        // resets can be abandoned too.
        Fiber timers([this] { boot_->events.RunTimersUntil(deadline_); });
        timers.Resume();
        // The timers may have reset the machine, so the boot's state is checked as well as the
        // time.
        if (clock_.Now() >= deadline_ || boot_->end != BootEnd::Running)
            break;
    }
    // Finished fibers are dropped only after the loops, so indexes stay valid during a round.
    // Unfinished ones keep their stacks for the next Resume.
    std::erase_if(fibers_, [](const auto& fiber) { return fiber->Done(); });
}

void Machine::Settle()
{
    if (boot_)
        Resume(clock_.Now());
}

void Machine::Advance(Ticks duration)
{
    // Fixed before the boot runs, because Resume moves the clock itself; adding the duration
    // afterwards would count that time twice.
    const Ticks end = clock_.Now() + duration;
    if (boot_)
        Resume(end);
    // Time passes for a machine whose boot has ended as well.
    clock_.MoveTo(end);
}

bool Machine::RunUntil(const std::function<bool()>& condition, Ticks limit)
{
    const Ticks end = clock_.Now() + limit;
    for (;;) {
        if (condition())
            return true;
        // At the limit the condition is asked a second time in a row, so one with side effects has
        // them twice.
        if (!boot_ || boot_->end != BootEnd::Running || clock_.Now() >= end)
            return condition();
        Ticks step = std::min(boot_->events.NextDue().value_or(end), end);
        // At least one tick must pass, or a timer due right now would keep the loop in place. At
        // tick 100 with a timer due at 100, the step becomes 101. It cannot pass `end`, since the
        // clock is below it here.
        step = std::max(step, clock_.Now() + Ticks{1});
        Resume(step);
    }
}

Display& Machine::Screen()
{
    if (!CurrentBoot().display) {
        std::fputs("hosted firmware: this machine was made without a display\n", stderr);
        std::abort();
    }
    return *CurrentBoot().display;
}

bool Machine::Shows(std::u16string_view text)
{
    // The display is tested first because a machine made without one still has a text console.
    return Text().Shows(text) || (CurrentBoot().display && CurrentBoot().display->Shows(text));
}

void Machine::Press(Key key)
{
    const EfiKeyData data{{key.scan, key.character}, {key.shift, KeyToggleState::None}};
    // On a stack of the boot's, so that what a key notification does may wait or reset.
    Run([this, data] { boot_->keyboard.Press(data); });
}

void Machine::Press(std::initializer_list<Key> keys)
{
    for (const Key& key : keys)
        Press(key);
}

void Machine::Type(std::u16string_view text)
{
    for (const char16_t c : text)
        Press(Key(c));
}

void Machine::MoveMouse(i32 dx, i32 dy, bool left, bool right)
{
    // CurrentBoot aborts when there is no boot, so `boot_` can be used directly below.
    if (CurrentBoot().end != BootEnd::Running) {
        ReportMisuse("Machine::MoveMouse", "the boot has ended; boot the machine again first");
        return;
    }
    if (!boot_->mouse) {
        ReportMisuse("Machine::MoveMouse", "this machine was made without a mouse");
        return;
    }
    boot_->mouse->Move(dx, dy, left, right);
    Settle();
}

void Machine::Touch(u64 x, u64 y, bool pressed)
{
    if (CurrentBoot().end != BootEnd::Running) {
        ReportMisuse("Machine::Touch", "the boot has ended; boot the machine again first");
        return;
    }
    if (!boot_->tablet) {
        ReportMisuse("Machine::Touch", "this machine was made without a tablet");
        return;
    }
    boot_->tablet->Touch(x, y, pressed);
    Settle();
}

void Machine::ClickAt(u32 x, u32 y)
{
    using namespace std::chrono_literals;
    // Pixels are scaled so that the last one reaches the end of the range: at width 1024, x = 0
    // gives 0 and x = 1023 gives Tablet::Range. Widening to u64 first keeps the product from
    // overflowing 32 bits.
    const u64 tabletX = u64{x} * Tablet::Range / (Screen().Width() - 1);
    const u64 tabletY = u64{y} * Tablet::Range / (Screen().Height() - 1);
    // The first report only moves the pointer, the second presses and the third releases. With the
    // pause below, a click takes 1.6 s of virtual time.
    for (const bool pressed : {false, true, false}) {
        Touch(tabletX, tabletY, pressed);
        Advance(200ms);
    }
    Advance(1s);
}

PoolMemory* Machine::BootPool(bool ended)
{
    if (!running || !running->boot_ || !running->entryRuns_ || std::this_thread::get_id() != machineThread)
        return nullptr;
    // With `ended` true the pool is still found after a reset or handover, for as long as the Boot
    // object exists.
    if (!ended && running->boot_->end != BootEnd::Running)
        return nullptr;
    return &running->boot_->pool;
}

bool Machine::Running() const
{
    return boot_ && boot_->end == BootEnd::Running;
}

bool Machine::WasReset() const
{
    return boot_ && boot_->end == BootEnd::Reset;
}

std::optional<Machine::ResetRecord> Machine::Reset() const
{
    if (!WasReset())
        return std::nullopt;
    // `resetType` is dereferenced unchecked, so whatever ends a boot with BootEnd::Reset must set
    // it first, as ResetFromControlRegister does.
    return ResetRecord{*boot_->resetType, boot_->resetStatus};
}

std::optional<std::vector<u8>> Machine::HandedOverTo() const
{
    if (!boot_ || boot_->end != BootEnd::HandedOver)
        return std::nullopt;
    return boot_->handedOverTo;
}

EntryPoint Machine::ProgramFor(const std::vector<u8>& bytes) const
{
    // The first match wins, so registering the same bytes again does not replace the earlier
    // entry.
    for (const auto& [image, entry] : programs_) {
        if (image == bytes)
            return entry;
    }
    return nullptr;
}

EntryPoint Machine::DriverFor(const Guid& file) const
{
    for (const auto& [name, entry] : drivers_) {
        if (name == file)
            return entry;
    }
    return nullptr;
}

FileTree& Machine::AddDisk(std::u16string label, std::u16string model)
{
    // Disks, sticks and discs share one count: added in that order they get 0, 1 and 2. The number
    // goes into the path and the signature, which keeps the paths distinct for ReadFileAt.
    const u16 port = static_cast<u16>(disks_.size());
    HardDriveNode partition{.partitionNumber = 1,
                            .partitionStart = 2048,
                            .partitionSize = FileTree::VolumeSize / 512,
                            .signature = {0x5A17D15C, port, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, static_cast<u8>(port)}},
                            .format = HardDriveNode::Format::Gpt,
                            .signatureType = HardDriveNode::SignatureType::Guid};
    const auto path = PathBuilder()
                          .Node(NodeKind::Acpi, {{0xD0, 0x41, 0x03, 0x0A, 0, 0, 0, 0}})
                          .Add(PciNode{.function = 2, .device = 0x1F})
                          .Add(SataNode{.hbaPort = port, .multiplierPort = 0xFFFF, .lun = 0})
                          .Add(partition)
                          .Build();
    disks_.push_back(std::make_unique<FileTree>(std::move(label), path, false));
    disks_.back()->model = std::move(model);
    // The reference survives later additions, because the vector holds pointers and the FileTree
    // itself does not move.
    return *disks_.back();
}

FileTree& Machine::AddUsbStick(std::u16string label, std::u16string model)
{
    const auto port = static_cast<u8>(disks_.size());
    // The size is in 512-byte blocks, and the signature takes the port: the third device added
    // gets 0x0B5C0002.
    HardDriveNode partition{.partitionNumber = 1,
                            .partitionStart = 2048,
                            .partitionSize = FileTree::VolumeSize / 512,
                            .signature = {0x0B5C0000u + port, 0, 0, {}},
                            .format = HardDriveNode::Format::Mbr,
                            .signatureType = HardDriveNode::SignatureType::Mbr};
    const auto path = PathBuilder()
                          .Node(NodeKind::Acpi, {{0xD0, 0x41, 0x03, 0x0A, 0, 0, 0, 0}})
                          .Add(PciNode{.function = 0, .device = 0x1D})
                          .Add(UsbNode{.parentPort = port, .interface = 0})
                          .Add(partition)
                          .Build();
    disks_.push_back(std::make_unique<FileTree>(std::move(label), path, true));
    disks_.back()->model = std::move(model);
    return *disks_.back();
}

FileTree& Machine::AddDisc(std::u16string label, std::u16string model)
{
    const u16 port = static_cast<u16>(disks_.size());
    // The CD-ROM node counts its size in 2048-byte blocks, where the hard drive nodes use 512.
    const auto path =
        PathBuilder()
            .Node(NodeKind::Acpi, {{0xD0, 0x41, 0x03, 0x0A, 0, 0, 0, 0}})
            .Add(PciNode{.function = 2, .device = 0x1F})
            .Add(SataNode{.hbaPort = port, .multiplierPort = 0xFFFF, .lun = 0})
            .Add(CdRomNode{.bootEntry = 0, .partitionStart = 0, .partitionSize = FileTree::VolumeSize / 2048})
            .Build();
    disks_.push_back(std::make_unique<FileTree>(std::move(label), path, true));
    disks_.back()->model = std::move(model);
    return *disks_.back();
}

std::vector<FileTree*> Machine::Disks() const
{
    // The pointers are borrowed; the machine keeps ownership.
    std::vector<FileTree*> disks;
    for (const auto& disk : disks_)
        disks.push_back(disk.get());
    return disks;
}

Result<std::vector<u8>> Machine::ReadFileAt(const EfiDevicePath* path)
{
    // The disk whose path begins the file's, and the file path nodes after it.
    for (const auto& disk : disks_) {
        const usize size = PathSizeWithoutEnd(AsPath(disk->DevicePath()));
        // The length is compared first, so that memcmp does not read beyond a path shorter than
        // the disk's.
        if (PathSizeWithoutEnd(path) < size || std::memcmp(path, disk->DevicePath().data(), size) != 0)
            continue;
        std::u16string name;
        for (auto* node = reinterpret_cast<const EfiDevicePath*>(reinterpret_cast<const u8*>(path) + size);
             !IsEndOfPath(node); node = NextNode(node)) {
            if (node->kind != NodeKind::FilePath)
                return Error(EFI_NOT_FOUND);
            const auto* text = reinterpret_cast<const u8*>(node) + sizeof(EfiDevicePath);
            // Characters are put together from two bytes each, low byte first, which needs no
            // alignment of the node's text. An odd last byte is ignored.
            for (usize i = 0; i + 1 < NodeLength(node) - sizeof(EfiDevicePath); i += 2) {
                const auto c = static_cast<char16_t>(text[i] | (text[i + 1] << 8));
                if (c == 0)
                    break;
                if (!(c == u'\\' && !name.empty() && name.back() == u'\\'))
                    name += c;
            }
            // Each node's text is closed with one separator, so nodes "\\EFI" and "BOOT\\A.EFI"
            // join to "\\EFI\\BOOT\\A.EFI\\". The last separator is removed after the loop.
            if (!name.empty() && name.back() != u'\\')
                name += u'\\';
        }
        if (!name.empty())
            name.pop_back();
        // The first disk whose path matches decides: a file missing there is not looked for on the
        // others.
        if (auto bytes = disk->Read(name))
            return *bytes;
        return Error(EFI_NOT_FOUND);
    }
    return Error(EFI_NOT_FOUND);
}

usize Machine::HiiMark() const
{
    return boot_ ? boot_->hii.Mark() : 0;
}

std::string Machine::HiiLeftSince(usize mark) const
{
    std::string left;
    // Adds one line for each list still live, so an empty string means nothing was left. A mark
    // only has meaning in the boot that gave it, since each boot has its own `hii`.
    for (usize i = boot_ ? boot_->hii.LiveSince(mark) : 0; i > 0; --i)
        left += "\n  an HII package list";
    return left;
}

}  // namespace hosted
