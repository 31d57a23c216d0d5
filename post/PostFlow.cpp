#include "post/PostFlow.h"

#include <vector>

#include "core/setup/BrowserActions.h"
#include "core/setup/SetupLoop.h"
#include "core/support/ByteReader.h"
#include "core/support/Cleanup.h"
#include "core/support/Event.h"
#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "core/support/Hooks.h"
#include "core/support/Languages.h"
#include "core/support/PostState.h"
#include "core/support/Protocols.h"
#include "core/support/TitleStrings.h"
#include "core/variables/VariableCache.h"
#include "post/BootFlows.h"
#include "post/BootOptions.h"
#include "post/BootPassword.h"
#include "post/ConsoleArrival.h"
#include "post/Launcher.h"
#include "render/Pointer.h"
#include "strings/PostFlow.h"
#include "uefi/SimpleTextIn.h"
#include "uefi/SimpleTextOut.h"

namespace {

constexpr u16 DefaultTimeoutSeconds = 10;
constexpr u16 NoTimeLimit = 65535;
// A wait of 65535 ticks would mean no time limit, so the longest timed wait is one tick shorter.
constexpr u16 LongestTimedWait = 65534;
// How often the wait polls the hotkeys and runs the board's tick.
constexpr Duration PollInterval = Milliseconds(100);

// The POST wait in ticks of 100 ms.
u16 TimeoutTicks(u16 seconds)
{
    if (seconds == NoTimeLimit)
        return NoTimeLimit;
    if (seconds < LongestTimedWait / 10 + 1)
        return static_cast<u16>(seconds * 10);
    return LongestTimedWait;
}

u16 ReadTimeout()
{
    if (const auto stored = ReadSetupVariable(Variable::Timeout)) {
        if (const auto seconds = ReadAt<u16>(stored->AsBytes()))
            return *seconds;
    }
    const u16 seconds = DefaultTimeoutSeconds;
    WriteSetupVariable(Variable::Timeout, BytesOf(seconds));
    return seconds;
}

void PollHotkeys()
{
    CallHook(HookCheckPostHotkeys);
}

bool SomethingRequested()
{
    const PostContext& post = Post();
    return post.setupRequested || post.requestedBootFlow.load() != BootFlow::Normal;
}

void StoreRequestedFlow()
{
    WriteVariable(Nv::BootFlow, std::to_underlying(Post().requestedBootFlow.load()));
}

void EnsureVariableCache()
{
    if (!VariableCache().Built())
        VariableCache().Build();
}

void EFIAPI PostTimeoutNotify(EfiEvent, void* expired)
{
    if (expired)
        *static_cast<std::atomic<bool>*>(expired) = true;
}

// Waits out the timeout while the hotkeys are polled, until the time is up or the user asks for something. Its
// timers are plain events, which a boot that is abandoned while it waits leaves nothing of ours in.
void WaitForHotkeys(u16 ticks)
{
    std::atomic<bool> over = ticks == 0;
    Event timeout;
    if (ticks != NoTimeLimit && !over) {
        auto timer =
            Event::CreatePlain(EventType::Timer | EventType::NotifySignal, Tpl::Callback, PostTimeoutNotify, &over);
        if (timer && Succeeded(timer->SetTimer(TimerType::Relative, Milliseconds(100 * u64{ticks}))))
            timeout = *std::move(timer);
        else
            over = true;
    }
    auto tick = Event::CreatePlain(EventType::Timer, Tpl::Callback, nullptr, nullptr);
    if (tick && Failed(tick->SetTimer(TimerType::Periodic, PollInterval)))
        tick = Error(EFI_DEVICE_ERROR);
    SignalProtocolEvent(Events::PostWaitStart);
    while (!over) {
        if (SomethingRequested()) {
            over = true;
            break;
        }
        PollHotkeys();
        CallHook(HookPostWaitTick);
        if (SomethingRequested() || over)
            continue;
        if (tick) {
            usize index = 0;
            EfiEvent event = tick->Handle();
            BootServices().WaitForEvent(1, &event, &index);
        } else {
            Stall(PollInterval);
        }
    }
    SignalProtocolEvent(Events::PostWaitEnd);
}

EFI_STATUS RunSetupForFlow()
{
    PostContext& post = Post();
    post.postMessagesOn = false;
    post.state = PostState::EnteringSetup;
    post.inSetupForFlow = true;
    if (EfiSimpleTextInputProtocol* in = SystemTable().conIn)
        in->Reset(in, false);
    StopPostTimer();
    const EFI_STATUS status = RunSetupLoop();
    post.inSetupForFlow = false;
    post.postMessagesOn = true;
    return status;
}

bool IsActiveOption(u16 number)
{
    const LoadOptionRecord* option = FindBootOption(number);
    return option && option->IsActive();
}

// The entries of the order up to the first that names no active option: only those are ever tried.
usize LeadingActiveCount(const std::vector<u16>& order)
{
    usize count = 0;
    while (count < order.size() && IsActiveOption(order[count]))
        ++count;
    return count;
}

bool IsBbsPath(const LoadOptionRecord& option)
{
    // The type's high bit is a flag of old BBS paths, not part of the type.
    return option.devicePath.size() >= 2 && (option.devicePath[0] & 0x7F) == 5 && option.devicePath[1] == 1;
}

// A legacy option boots only when its group in the cached device order holds a device that is switched on.
bool LegacyGroupCanBoot(const LoadOptionRecord& option)
{
    const auto cached = VariableCache().CopyValue(Variable::LegacyDevOrder);
    if (!cached || cached->empty())
        return false;
    const Bytes order = cached->AsBytes();
    // A group: its device type (u32), its length in bytes (u16) counting itself, then the device indexes.
    constexpr usize LengthAt = sizeof(u32);
    const auto length = ReadAt<u16>(order, option.groupOffset + LengthAt);
    if (!length || *length == 0 || *length >= order.size())
        return false;
    const auto firstDevice = ReadAt<u16>(order, option.groupOffset + LengthAt + sizeof(u16));
    // A disabled device has its index's high byte set, and disabled devices stand at the end of the group.
    return firstDevice && (*firstDevice >> 8) == 0;
}

void DrainKeys()
{
    EfiSimpleTextInputProtocol* in = SystemTable().conIn;
    EfiInputKey key{};
    while (in && in->ReadKeyStroke(in, &key) == EFI_SUCCESS) {
    }
}

void ShowNothingToBoot()
{
    EfiSystemTable& system = SystemTable();
    if (!system.conOut || !system.conIn)
        return;
    system.conOut->OutputString(system.conOut, LoadConsoleString(Str::NoOptionToBoot).c_str());
    usize index = 0;
    BootServices().WaitForEvent(1, &system.conIn->waitForKey, &index);
}

// What the main loop does next.
enum class Next { EnterSetup, Return };

struct BootOutcome {
    Next next;
    EFI_STATUS status;
};

// BootNext once, then the leading active entries of the boot order, with the flow's fallback after the last.
BootOutcome BootOptions(EFI_STATUS status, bool& firstAttemptSignalled)
{
    PostContext& post = Post();
    if (const auto next = ReadVariableAlloc(Nv::BootNext); next && next->size() == sizeof(u16)) {
        const u16 number = *ReadAt<u16>(next->AsBytes());
        // Gone before the attempt: a boot that fails or comes back does not repeat it.
        DeleteVariable(Nv::BootNext);
        if (post.requestedBootFlow.load() == BootFlow::HandOff) {
            EndPostToBoot();
            return {Next::Return, status};
        }
        BootByOptionNumber(number);
    }

    const std::vector<u16> order = StoredOrder(Nv::BootOrder);
    const usize count = LeadingActiveCount(order);
    if (count == 0) {
        status = RunBootFlowFallback();
        while (status == EFI_NOT_STARTED) {
            ShowNothingToBoot();
            PollHotkeys();
            DrainKeys();
            if (post.setupRequested)
                return {Next::EnterSetup, status};
            status = RunBootFlowFallback();
            post.requestedBootFlow = BootFlow::Normal;
        }
    }
    if (!post.setupRequested) {
        StopPostTimer();
        StopPointer();
    }
    if (count == 0)
        return {Next::EnterSetup, status};

    for (usize i = 0; i < count;) {
        const LoadOptionRecord* option = FindBootOption(order[i]);
        const bool last = i + 1 == count;
        if (!option || !option->IsActive() || (IsBbsPath(*option) && !LegacyGroupCanBoot(*option))) {
            if (last)
                break;
            ++i;
            continue;
        }
        status = BootByOptionNumber(order[i], std::span(order).subspan(i, count - i));
        if (!firstAttemptSignalled) {
            firstAttemptSignalled = true;
            SignalProtocolEvent(Events::FirstBootAttempt);
        }
        if (post.requestedBootFlow.load() == BootFlow::HandOff) {
            EndPostToBoot();
            return {Next::Return, status};
        }
        if (!last) {
            ++i;
            continue;
        }
        status = RunBootFlowFallback();
        if (status != EFI_NOT_STARTED)
            break;
        PollHotkeys();
        if (post.setupRequested)
            return {Next::EnterSetup, status};
        // A flow that asks again is served: the user may have asked for something else meanwhile.
        post.requestedBootFlow = BootFlow::Normal;
        i = 0;
    }
    return {Next::EnterSetup, status};
}

EFI_STATUS RunMainLoop(EFI_STATUS status)
{
    PostContext& post = Post();
    bool firstAttemptSignalled = false;
    for (;;) {
        CheckBootPassword(false);
        EnsureVariableCache();
        if (post.setupRequested)
            status = RunSetupForFlow();
        if (post.flowNestingCount != 1) {
            --post.flowNestingCount;
            return status;
        }
        if (post.stayInSetup) {
            post.setupRequested = true;
            continue;
        }
        // A fresh or damaged store: loading setup's state rebuilds the password record at its full size.
        if (const auto record = GetVariableCopy(Variable::Passwords); !record || record->size() < PasswordRecordSize)
            CleanupEngine(status = LoadSetupState());
        post.state = PostState::Booting;
        CallHook(HookBeforeBootOptions);

        const BootOutcome outcome = BootOptions(status, firstAttemptSignalled);
        status = outcome.status;
        if (outcome.next == Next::Return)
            return status;
        post.setupRequested = true;
    }
}

}  // namespace

void EndPostToBoot()
{
    PostContext& post = Post();
    post.requestedBootFlow = BootFlow::Normal;
    --post.flowNestingCount;
    WriteVariable(Nv::BootFlow, u32{0});
}

EFI_STATUS EFIAPI RunPostToBoot()
{
    PostContext& post = Post();
    if (post.flowNestingCount++ != 0) {
        // Called from something that the flow started: that caller gets setup.
        post.setupRequested = true;
        return RunMainLoop(EFI_UNSUPPORTED);
    }
    CallHook(HookPostFlowStart);
    if (!PostScreenIsSetUp()) {
        SetUpPostScreen();
        StartPostHotkeysOnce();
    }
    EnsureVariableCache();

    post.hotkeyPoll.Close();
    // From here on the flow runs at the application level, so that timers and notifications run while it waits.
    BootServices().RaiseTpl(Tpl::HighLevel);
    BootServices().RestoreTpl(Tpl::Application);

    CollectLoadOptions();
    BuildLanguageList();
    UpdateTitleStrings();

    post.state = PostState::WaitingForKeys;
    u16 ticks = TimeoutTicks(ReadTimeout());
    PollHotkeys();
    if (SomethingRequested()) {
        const u32 stored = ReadVariable<u32>(Nv::BootFlow).value_or(0);
        if (stored == std::to_underlying(BootFlow::HandOff)) {
            if (post.requestedBootFlow.load() != BootFlow::HandOff || post.setupRequested) {
                EndPostToBoot();
                return EFI_UNSUPPORTED;
            }
            post.requestedBootFlow = BootFlow::Normal;
        } else if (stored == 0) {
            StoreRequestedFlow();
        } else {
            // The flow that another driver stored wins over the keys.
            post.requestedBootFlow = BootFlow::Normal;
        }
    }

    const EFI_STATUS dispatched = DispatchBootFlow();
    if (dispatched == EFI_UNSUPPORTED) {
        post.stayInSetup = true;
        ticks = NoTimeLimit;
    } else if (dispatched == EFI_NOT_STARTED) {
        ticks = 0;
    }
    if (post.requestedBootFlow.load() == BootFlow::HandOff) {
        if (CurrentAccessLevel() == AccessLevel::Undecided && (GetPasswordInstalledMask() & 3) != 0) {
            EndPostToBoot();
            return EFI_UNSUPPORTED;
        }
    } else {
        post.requestedBootFlow = BootFlow::Normal;
    }

    WaitForHotkeys(ticks);
    if (!post.stayInSetup && post.requestedBootFlow.load() != BootFlow::Normal) {
        StoreRequestedFlow();
        DispatchBootFlow();
    }
    return RunMainLoop(EFI_SUCCESS);
}
