#include "tests/faults/Tour.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <malloc.h>
#include <mutex>
#include <thread>

#include "SetupVariable.h"
#include "core/forms/IfrQuestions.h"
#include "core/support/HiiStrings.h"
#include "core/support/PostState.h"
#include "easymode/EasyModePage.h"
#include "easymode/EasyPageLayout.h"
#include "render/GraphicsContext.h"
#include "tests/firmware/Keys.h"
#include "ui/ApplicationObject.h"

// The sanitizers' runtime has it; a build without them (the benchmarks') links without it.
extern "C" [[gnu::weak]] void __sanitizer_set_death_callback(void (*callback)());

namespace faults {

u64 Random::Next()
{
    // splitmix64: every seed, zero among them, gives a full-period sequence.
    u64 z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

namespace {

using namespace std::chrono_literals;
using namespace hosted::keys;

struct NamedKey {
    hosted::Key key;
    const char* name;
    u32 weight;
};

// The keys of a keyboard that setup and its tools answer, weighted as a person moves around more than they act.
const std::array TourKeys = {
    NamedKey{Up, "Up", 12},
    NamedKey{Down, "Down", 12},
    NamedKey{Left, "Left", 8},
    NamedKey{Right, "Right", 8},
    NamedKey{Enter, "Enter", 10},
    NamedKey{Escape, "Esc", 6},
    NamedKey{Tab, "Tab", 4},
    NamedKey{Shift(Tab), "Shift+Tab", 2},
    NamedKey{PageUp, "PageUp", 2},
    NamedKey{PageDown, "PageDown", 2},
    NamedKey{Home, "Home", 1},
    NamedKey{End, "End", 1},
    NamedKey{hosted::Key{u'+'}, "+", 3},
    NamedKey{hosted::Key{u'-'}, "-", 3},
    NamedKey{Space, "Space", 2},
    NamedKey{Backspace, "Backspace", 2},
    NamedKey{Delete, "Delete", 1},
    NamedKey{Insert, "Insert", 1},
    NamedKey{F1, "F1", 1},
    NamedKey{F2, "F2", 1},
    NamedKey{F3, "F3", 1},
    NamedKey{F4, "F4", 1},
    NamedKey{F5, "F5", 1},
    NamedKey{F6, "F6", 1},
    NamedKey{F7, "F7", 1},
    NamedKey{F8, "F8", 1},
    NamedKey{F9, "F9", 1},
    NamedKey{F10, "F10", 1},
    NamedKey{F11, "F11", 1},
    NamedKey{F12, "F12", 1},
};

// The actions of the Tools page, which start the board's tools and the updates.
constexpr std::array ToolEntries = {u"Skelv Flash", u"Dovra Flash", u"DRAM Tweaker", u"FAN-Vorda Tuning",
                                    u"Boot Device Picker"};

// The board's password record, which the walk may set by typing at its prompts.
constexpr Guid PasswordGuid = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid;

hosted::MachineSetup SetupFor(u64 seed)
{
    Random random(seed ^ 0x5EED);
    // TORVEX_TOUR_WIDE=1 walks any seed at 1920 x 1080.
    const bool wide = random.OneIn(3) || FromEnvironment("TORVEX_TOUR_WIDE").value_or(0) != 0;
    return {.monitorWidth = wide ? 1920u : 1024u,
            .monitorHeight = wide ? 1080u : 768u,
            .mouse = true,
            .tablet = random.OneIn(2)};
}

bool InSetup()
{
    return Post().state == PostState::InSetup && Application();
}

// The walk that runs now, so that a sanitizer's report or a hang can name its seed and action.
std::atomic<const Tour*> running{nullptr};

void SayWhere(const char* what)
{
    if (const Tour* tour = running.load())
        std::fprintf(stderr, "\n%s: tour seed %llu at action %llu; the last actions:\n%s", what,
                     static_cast<unsigned long long>(tour->Seed()), static_cast<unsigned long long>(tour->Action()),
                     tour->Recent().c_str());
}

// A walk whose action takes more than a minute of real time has hung: say where, and stop.
class Watchdog {
public:
    explicit Watchdog(const Tour& tour) : thread_([this, &tour] { Watch(tour); })
    {
        running = &tour;
        if (__sanitizer_set_death_callback)
            __sanitizer_set_death_callback([] { SayWhere("sanitizer"); });
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
        running = nullptr;
    }

private:
    void Watch(const Tour& tour)
    {
        std::unique_lock lock(mutex_);
        u64 seen = ~u64{0};
        while (!done_) {
            if (wake_.wait_for(lock, 60s, [this] { return done_; }))
                return;
            const u64 now = tour.Action();
            if (now == seen) {
                SayWhere("hang");
                std::abort();
            }
            seen = now;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace

Tour::Tour(u64 seed, const std::vector<Guid>& withheld) : seed_(seed), random_(seed), machine_(SetupFor(seed))
{
    // Screens' worth of pixels come and go at every action. Left to itself the C library soon takes them from its
    // heap instead of mapping each, and over a long walk the heap fragments into gigabytes; mapped, each goes back
    // to the system when it is freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    if (const std::optional<u64> bytes = FromEnvironment("TORVEX_TOUR_HOLDERS")) {
        hosted::PoolMemory::RecordCallersFrom(*bytes);
        recordHolders_ = true;
    }
    if (const char* path = std::getenv("TORVEX_TOUR_SCREENS"); path && *path)
        screens_ = std::fopen(path, "w");
    for (const Guid& protocol : withheld)
        machine_.Withhold(protocol);
    // A system disk without a loader, a stick for captures and profiles, and a disc with the driver folder: every
    // boot fails and the flow goes on, where a loader would end the walk's boot.
    machine_.AddDisk().Write(u"\\EFI\\README.TXT", std::vector<u8>{'h', 'i'});
    machine_.AddUsbStick().Write(u"\\README.TXT", std::vector<u8>{'h', 'i'});
    machine_.AddDisc().Write(u"\\SATADRV\\DRIVER.INF", std::vector<u8>{'d', 'r', 'v'});
    CalibrateReset();
}

Tour::~Tour()
{
    if (screens_)
        std::fclose(screens_);
}

void Tour::CalibrateReset()
{
    // A setup left at once: what its reset leaves in the pool is what every later one may leave.
    machine_.EnterSetup();
    machine_.Press({F10, Enter});
    if (!machine_.WasReset()) {
        ADD_FAILURE() << "tour seed " << seed_ << ": setup that is left at once by F10 does not reset";
        return;
    }
    resetBaseline_ = machine_.Pool().OutstandingBytes();
}

void Tour::Note(std::string what)
{
    if (what.starts_with("boot"))
        bootStart_ = what;
    recent_.push_back(std::to_string(figures_.actions) + " " + std::move(what));
    if (recent_.size() > 24)
        recent_.pop_front();
}

std::string Tour::Recent() const
{
    std::string text;
    for (const std::string& line : recent_)
        text += "  " + line + "\n";
    return text;
}

void Tour::StartBoot()
{
    ++figures_.boots;
    inSetupThisBoot_ = false;
    // A password that the walk set is not known to it; the next boot must not stop at its prompt.
    machine_.Nvram().Remove(u"TvxPassword", PasswordGuid);
    switch (random_.Below(8)) {
    case 0:
        Note("boot to the easy page");
        machine_.EnterSetup();
        break;
    case 1: {
        const u32 tile = static_cast<u32>(random_.Below(TileCount));
        Note("boot to the easy page, tile " + std::to_string(tile));
        machine_.EnterSetup();
        if (EasyPage())
            machine_.Run([tile] { EasyPage()->FocusEasyTile(tile); });
        break;
    }
    case 2:
        Note("boot to the easy page's tools grid");
        machine_.EnterSetup();
        if (EasyPage()) {
            machine_.Run([] { EasyPage()->FocusEasyTile(static_cast<u32>(TileCode::Tools)); });
            machine_.Press(Enter);
        }
        break;
    case 3: {
        machine_.EnterAdvancedSetup();
        if (!Application())
            break;
        const u32 page = static_cast<u32>(random_.Below(Application()->PageCount()));
        Note("boot to advanced page " + std::to_string(page));
        machine_.Run([page] {
            Application()->currentPage = page;
            Application()->rebuildPage = true;
        });
        machine_.Advance(200ms);
        break;
    }
    case 4: {
        // The prompts are found by their English text.
        machine_.Nvram().Write(u"PlatformLang", std::vector<u8>{'e', 'n', '-', 'U', 'S', 0},
                               VariableAttributes::StoredForAll);
        const char16_t* tool = ToolEntries[random_.Below(ToolEntries.size())];
        Note("boot to the Tools page's " + UnicodeToAscii(tool));
        machine_.EnterAdvancedSetup();
        // A setting that an earlier boot stored may hide the row: the boot goes on at the advanced pages then.
        if (machine_.Offers(tool))
            machine_.Select(tool);
        break;
    }
    case 5:
        Note("boot to the boot menu");
        machine_.Boot();
        if (machine_.Running())
            machine_.Press(F11);
        break;
    default:
        Note("boot");
        machine_.Boot();
        break;
    }
    AfterAction();
}

void Tour::Key()
{
    u32 total = 0;
    for (const NamedKey& key : TourKeys)
        total += key.weight;
    u64 pick = random_.Below(total);
    for (const NamedKey& key : TourKeys) {
        if (pick < key.weight) {
            Note(key.name);
            machine_.Press(key.key);
            return;
        }
        pick -= key.weight;
    }
}

void Tour::Click()
{
    if (machine_.Setup().tablet && random_.OneIn(2)) {
        const u64 x = random_.Below(0x8000);
        const u64 y = random_.Below(0x8000);
        Note("touch " + std::to_string(x) + "," + std::to_string(y));
        machine_.Touch(x, y, true);
        if (machine_.Running())
            machine_.Touch(x, y, false);
        return;
    }
    const i32 dx = static_cast<i32>(random_.Below(401)) - 200;
    const i32 dy = static_cast<i32>(random_.Below(401)) - 200;
    const bool right = random_.OneIn(6);
    Note("move " + std::to_string(dx) + "," + std::to_string(dy) + (right ? " right click" : " click"));
    machine_.MoveMouse(dx, dy);
    if (!machine_.Running())
        return;
    machine_.MoveMouse(0, 0, !right, right);
    if (machine_.Running())
        machine_.MoveMouse(0, 0);
}

void Tour::Drag()
{
    const u64 steps = 1 + random_.Below(6);
    Note("drag of " + std::to_string(steps) + " steps");
    machine_.MoveMouse(0, 0, true);
    for (u64 step = 0; step < steps && machine_.Running(); ++step)
        machine_.MoveMouse(static_cast<i32>(random_.Below(81)) - 40, static_cast<i32>(random_.Below(81)) - 40, true);
    if (machine_.Running())
        machine_.MoveMouse(0, 0);
}

void Tour::Wheel()
{
    // A move without buttons: what hovering shows.
    const i32 dx = static_cast<i32>(random_.Below(61)) - 30;
    const i32 dy = static_cast<i32>(random_.Below(61)) - 30;
    Note("hover " + std::to_string(dx) + "," + std::to_string(dy));
    machine_.MoveMouse(dx, dy);
}

void Tour::Ticks()
{
    // Mostly the tick of the action object, now and then the seconds of a timed box or a countdown.
    const u64 milliseconds = random_.OneIn(10) ? 1000 + random_.Below(9000) : 50 + random_.Below(400);
    Note("wait " + std::to_string(milliseconds) + " ms");
    machine_.Advance(std::chrono::milliseconds(milliseconds));
}

void Tour::Act()
{
    const u64 kind = random_.Below(100);
    if (kind < 70)
        Key();
    else if (kind < 80)
        Click();
    else if (kind < 84)
        Drag();
    else if (kind < 88)
        Wheel();
    else
        Ticks();
}

void Tour::NoteEndedWithAScreenOpen()
{
    // The next boot loads the driver afresh over what this one left, as a real machine does after a reset.
    if (Application() || Graphics())
        ++figures_.endedWithScreenOpen;
}

void Tour::MeasureReset()
{
    ++figures_.resets;
    // Only a reset that setup asked for as it left: a tool's reset leaves its screen behind by design.
    if (!resetBaseline_ || !inSetupThisBoot_ || Application())
        return;
    ++figures_.setupExits;
    const i64 left = static_cast<i64>(machine_.Pool().OutstandingBytes()) - static_cast<i64>(*resetBaseline_);
    figures_.worstLeftAtReset = std::max(figures_.worstLeftAtReset, left);
}

void Tour::AfterAction()
{
    if (screens_ && machine_.Running()) {
        // FNV-1a over the frame: two builds that show the same walk the same way write the same lines.
        u64 hash = 0xCBF29CE484222325ull;
        for (const EfiGraphicsOutputBltPixel& pixel : machine_.Screen().Pixels())
            hash = (hash ^ (u64{pixel.red} << 16 | u64{pixel.green} << 8 | pixel.blue)) * 0x100000001B3ull;
        u64 stored = 0;
        for (hosted::FileTree* disk : machine_.Disks())
            stored += disk->UsedBytes();
        std::fprintf(screens_, "%llu %016llx %llu %s\n", static_cast<unsigned long long>(figures_.actions),
                     static_cast<unsigned long long>(hash), static_cast<unsigned long long>(stored),
                     recent_.empty() ? "" : recent_.back().c_str());
        if (const std::optional<u64> at = FromEnvironment("TORVEX_TOUR_SHOT_AT"); at && *at == figures_.actions)
            machine_.Screen().SaveScreenshot("tour-" + std::to_string(seed_) + "-" + std::to_string(*at) + ".ppm");
    }
    if (machine_.Running()) {
        figures_.peakWithinActions = std::max(figures_.peakWithinActions, machine_.Pool().PeakBytes());
        if (const usize pool = machine_.Pool().OutstandingBytes(); pool > figures_.peakPool) {
            figures_.peakPool = pool;
            figures_.peakAt = (recent_.empty() ? std::string() : recent_.back()) + " after " + bootStart_ + " at " +
                              std::to_string(machine_.Screen().Width()) + "x" +
                              std::to_string(machine_.Screen().Height());
            if (recordHolders_)
                NoteHolders(pool);
        }
        inSetupThisBoot_ |= InSetup();
        return;
    }
    if (machine_.WasReset())
        MeasureReset();
    else
        ++figures_.handovers;
}

void Tour::NoteHolders(usize pool)
{
    std::string text;
    usize recorded = 0;
    for (const hosted::PoolMemory::Holder& holder : machine_.Pool().Holders()) {
        recorded += holder.size;
        text += "  " + std::to_string(holder.size / 1024) + " KiB:";
        for (const std::string& caller : holder.callers)
            text += " " + caller;
        text += "\n";
    }
    figures_.peakHolders = text + "  " + std::to_string((pool - recorded) / 1024) + " KiB in smaller blocks\n";
}

void Tour::Walk(u64 count)
{
    const Watchdog watchdog(*this);
    for (u64 taken = 0; taken < count; ++taken) {
        // A boot that ended gives way to the next.
        if (!machine_.Running()) {
            NoteEndedWithAScreenOpen();
            StartBoot();
        }
        if (!machine_.Running())
            continue;
        ++figures_.actions;
        ArmFault();
        Act();
        DisarmFaults();
        AfterAction();
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "tour seed " << seed_ << " failed at action " << figures_.actions
                          << "; the last actions:\n"
                          << Recent();
            return;
        }
    }
    LeaveAtTheEnd();
}

void Tour::ArmFault()
{
    if (faultOneIn_ == 0 || !random_.OneIn(faultOneIn_))
        return;
    ++figures_.faultsArmed;
    switch (random_.Below(3)) {
    case 0: {
        const u64 after = random_.Below(200);
        Note("the next action's allocation " + std::to_string(after) + " fails");
        machine_.Pool().FailNext(1, after);
        break;
    }
    case 1: {
        const u64 after = random_.Below(4);
        Note("the next action's SetVariable " + std::to_string(after) + " fails");
        machine_.Nvram().FailWrites(EFI_DEVICE_ERROR, 1, after);
        break;
    }
    default: {
        const u64 after = random_.Below(4);
        Note("the next action's file write " + std::to_string(after) + " fails");
        for (hosted::FileTree* disk : machine_.Disks())
            disk->FailWrites(EFI_DEVICE_ERROR, 1, after);
        break;
    }
    }
}

void Tour::DisarmFaults()
{
    if (faultOneIn_ == 0)
        return;
    if (machine_.Running())
        machine_.Pool().StopFailing();
    machine_.Nvram().StopFailing();
    for (hosted::FileTree* disk : machine_.Disks())
        disk->StopFailing();
}

void Tour::LeaveAtTheEnd()
{
    // Out of whatever the last action opened, and out of setup by saving, so that the walk ends where a boot ends
    // and not in the middle of a screen, whose stack would then never unwind.
    for (int round = 0; round < 40 && machine_.Running(); ++round) {
        machine_.Press(Escape);
        if (machine_.Running() && round % 4 == 3)
            machine_.Press({F10, Enter});
        if (machine_.Running() && round % 8 == 7)
            machine_.Advance(std::chrono::seconds(15));
    }
}

std::optional<u64> FromEnvironment(const char* name)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return std::nullopt;
    return std::strtoull(text, nullptr, 0);
}

void WalkAndReport(u64 seed, u64 actions, u64 faultOneIn)
{
    // The most pool that setup, its tools and their popups may hold at once at 1920 x 1080 outside an update.
    constexpr usize FullHdPoolBudget = 96 * 1024 * 1024;
    Tour tour(seed);
    tour.InjectFaults(faultOneIn);
    tour.Walk(actions);
    const TourFigures& figures = tour.Figures();
    if (figures.faultsArmed > 0)
        std::printf("tour seed %llu: %llu actions met a fault\n", static_cast<unsigned long long>(seed),
                    static_cast<unsigned long long>(figures.faultsArmed));
    std::printf(
        "tour seed %llu: %llu actions, %llu boots, %llu resets (%llu as setup left, %llu with a screen open), "
        "%llu hand-overs; "
        "peak pool %zu KiB (%s), %zu KiB within an action; at most %lld bytes more left at a reset than by a setup "
        "left at once\n",
        static_cast<unsigned long long>(seed), static_cast<unsigned long long>(figures.actions),
        static_cast<unsigned long long>(figures.boots), static_cast<unsigned long long>(figures.resets),
        static_cast<unsigned long long>(figures.setupExits),
        static_cast<unsigned long long>(figures.endedWithScreenOpen),
        static_cast<unsigned long long>(figures.handovers), figures.peakPool / 1024, figures.peakAt.c_str(),
        figures.peakWithinActions / 1024, static_cast<long long>(figures.worstLeftAtReset));
    if (!figures.peakHolders.empty())
        std::printf("held at the peak:\n%s", figures.peakHolders.c_str());
    EXPECT_EQ(figures.actions, actions) << "seed " << seed;
    // The walks hold no update's image: the whole walk is outside an update. What an action holds only while it runs
    // counts as well.
    if (tour.FullHd())
        EXPECT_LE(figures.peakWithinActions, FullHdPoolBudget)
            << "seed " << seed << ": the pool peaked at " << figures.peakWithinActions / 1024
            << " KiB within an action, " << figures.peakPool / 1024 << " KiB after " << figures.peakAt;
    // Setup frees what it made as it leaves; what it keeps for the next entry is small and does not grow with use.
    EXPECT_LE(figures.worstLeftAtReset, 256 * 1024) << "seed " << seed;
}

}  // namespace faults
