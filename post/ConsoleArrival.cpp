/*
 * Watches for the console's protocols to appear and, once the screen's services are there, sets up
 * the POST screen and starts the hotkeys. Each row of the table has its own event; a common
 * notification function finds the new handle, records its interface and sets the row's bit in a
 * shared mask. Registration signals each event once by hand, so services that are already present
 * take the same path as later ones. Flags in the shared state keep that path from setting up the
 * screen or starting the hotkeys twice.
 */
#include "post/ConsoleArrival.h"

#include <array>
#include <memory>

#include "Flags.h"
#include "core/support/Event.h"
#include "core/support/Firmware.h"
#include "core/support/Hooks.h"
#include "core/support/PostState.h"
#include "core/support/Protocols.h"
#include "platform/ConsoleScreenMode.h"
#include "platform/KeyCodeInput.h"
#include "platform/MousePointer.h"
#include "post/KeyOptions.h"
#include "post/PostScreen.h"
#include "uefi/DevicePath.h"
#include "uefi/GraphicsOutput.h"
#include "uefi/SimpleTextIn.h"
#include "uefi/SimpleTextInEx.h"
#include "uefi/SimpleTextOut.h"

// The console services that have arrived.
enum class Arrived : u32 {
    GraphicsOutput = 0x01,
    ScreenMode = 0x02,
    TextInput = 0x04,
    TextOutput = 0x08,
    Pointer = 0x10,
};
FLAG_ENUM(Arrived);

namespace {

// Bits 0x01, 0x02 and 0x08, together 0x0B; text input and the pointer are not waited for.
constexpr Arrived ScreenServices = Arrived::GraphicsOutput | Arrived::ScreenMode | Arrived::TextOutput;

// A row's address is the context of its event, so it must stay in place while the event is open.
struct ConsoleRow {
    Guid protocol;
    Arrived bit;
    bool needsDevicePath;  // A graphics output without one is a console splitter's, not a display's.
    EfiHandle handle = nullptr;
    void* interface = nullptr;
    Event event;
    void* registration = nullptr;
};

struct ConsoleArrivals {
    std::array<ConsoleRow, 5> rows{{
        {.protocol = EfiGraphicsOutputProtocol::Id, .bit = Arrived::GraphicsOutput, .needsDevicePath = true},
        {.protocol = ConsoleScreenModeProtocol::Id, .bit = Arrived::ScreenMode, .needsDevicePath = false},
        {.protocol = EfiSimpleTextInputProtocol::Id, .bit = Arrived::TextInput, .needsDevicePath = false},
        {.protocol = EfiSimpleTextOutputProtocol::Id, .bit = Arrived::TextOutput, .needsDevicePath = false},
        {.protocol = MousePointerProtocol::Id, .bit = Arrived::Pointer, .needsDevicePath = false},
    }};
    Arrived mask{};
    bool postScreenSetUp = false;
    bool hotkeysStarted = false;
    Event graphicsOutputLocator;
};

constinit ConsoleArrivals arrivals;

ConsoleArrivals& Arrivals()
{
    return arrivals;
}

bool HasDevicePath(EfiHandle handle)
{
    return HandleInterface(handle, EfiDevicePath::Id).has_value();
}

// The next handle that the registration has seen, one that has a device path where the row needs one.
EfiHandle NextRegisteredHandle(const ConsoleRow& row)
{
    // Each call with this registration yields one new handle and moves on, so a handle passed over
    // for lack of a device path does not come back, and the loop ends when no new one is left.
    for (;;) {
        usize count = 0;
        EfiHandle* handles = nullptr;
        if (Failed(BootServices().LocateHandleBuffer(SearchType::ByRegisterNotify, &row.protocol, row.registration,
                                                     &count, &handles)))
            return nullptr;
        const PoolArray<EfiHandle> owned = PoolArray<EfiHandle>::Adopt(handles, count);
        if (owned.empty())
            return nullptr;
        if (!row.needsDevicePath || HasDevicePath(owned[0]))
            return owned[0];
    }
}

// Some firmware hands a new registration only the handles installed after it: an instance that was there before
// is then found by a search.
EfiHandle ExistingHandle(const ConsoleRow& row)
{
    const auto handles = LocateHandles(row.protocol);
    if (!handles)
        return nullptr;
    for (const EfiHandle handle : *handles) {
        if (!row.needsDevicePath || HasDevicePath(handle))
            return handle;
    }
    return nullptr;
}

// The keyboard's hotkeys are read on the console-input handle. Where the firmware keeps the keyboards apart from the
// console's output, that handle stays: only a console-output handle that carries every input service may stand in.
void UseOutputHandleForInput()
{
    EfiSystemTable& system = SystemTable();
    const EfiHandle output = system.consoleOutHandle;
    if (!output || output == system.consoleInHandle)
        return;
    if (!HandleInterface(output, EfiSimpleTextInputProtocol::Id) ||
        !HandleInterface(output, EfiSimpleTextInputExProtocol::Id) ||
        !HandleInterface(output, KeyCodeInputProtocol::Id))
        return;
    system.consoleInHandle = output;
    // The checksum covers its own field, which has to be zero while it is computed; a table
    // changed under the old value would no longer match it.
    system.header.crc32 = 0;
    system.header.crc32 = Crc32({reinterpret_cast<const u8*>(&system), system.header.headerSize});
}

void EFIAPI ConsoleArrived(EfiEvent, void* context)
{
    if (!context)
        return;
    ConsoleRow& row = *static_cast<ConsoleRow*>(context);
    // The comparison relies on the POST states being numbered in the order in which they are
    // reached.
    if (Post().state.load() >= PostState::EnteringSetup)
        return;
    EfiHandle handle = NextRegisteredHandle(row);
    if (!handle && !row.handle)
        handle = ExistingHandle(row);
    if (!handle)
        return;
    row.handle = handle;
    row.interface = HandleInterface(handle, row.protocol).value_or(nullptr);
    if (row.bit == Arrived::GraphicsOutput)
        PostScreen().display = static_cast<EfiGraphicsOutputProtocol*>(row.interface);

    ConsoleArrivals& arrivals = Arrivals();
    // A repeated arrival has updated the handle and the display above, but starts nothing again.
    if (Has(arrivals.mask, row.bit))
        return;
    if (row.bit == Arrived::TextInput) {
        // The bit stays clear without a console input, so a later arrival of this protocol tries
        // again.
        if (!SystemTable().conIn)
            return;
        UseOutputHandleForInput();
    }
    arrivals.mask |= row.bit;

    // When text input comes after the screen's services, the mask goes from 0x0B to 0x0F: the
    // screen is already set up by then, and only the hotkeys may still have to start.
    if ((arrivals.mask & ScreenServices) != ScreenServices)
        return;
    SetUpPostScreen();
    if (SystemTable().conIn)
        StartPostHotkeysOnce();
}

void EFIAPI LocateGraphicsOutput(EfiEvent, void*)
{
    if (Post().state.load() < PostState::EnteringSetup)
        LocateGopWithDevicePath();
}

// Plain events: what an earlier load of the driver watched can be forgotten, as it holds nothing of ours.
EFI_STATUS WatchProtocol(const Guid& protocol, EfiEventNotify notify, void* context, Event& event, void*& registration)
{
    auto created = Event::CreatePlain(EventType::NotifySignal, Tpl::Callback, notify, context);
    if (!created)
        return created.error();
    // On failure the caller's event is left untouched, as the new one is moved into it only after
    // the registration.
    TRY(BootServices().RegisterProtocolNotify(&protocol, created->Handle(), &registration));
    event = *std::move(created);
    return EFI_SUCCESS;
}

void EFIAPI PollPostHotkeys(EfiEvent, void*)
{
    CallHook(HookCheckPostHotkeys);
}

}  // namespace

void StopConsoleNotifications()
{
    for (ConsoleRow& row : arrivals.rows)
        row.event.Close();
    arrivals.graphicsOutputLocator.Close();
}

// This also clears the mask and the run-once flags. It belongs before the registration: afterwards
// it would lose the handles of live events.
void ForgetConsoleArrivals()
{
    // Not closed: the events were the earlier firmware's.
    std::construct_at(&arrivals);
}

EFI_STATUS RegisterConsoleNotifications()
{
    ConsoleArrivals& arrivals = Arrivals();
    // A row that cannot be watched is skipped without an error; the returned status is that of the
    // graphics-output locator alone.
    for (ConsoleRow& row : arrivals.rows) {
        if (Succeeded(WatchProtocol(row.protocol, ConsoleArrived, &row, row.event, row.registration)))
            row.event.Signal();
    }
    void* registration = nullptr;
    const EFI_STATUS status = WatchProtocol(EfiGraphicsOutputProtocol::Id, LocateGraphicsOutput, nullptr,
                                            arrivals.graphicsOutputLocator, registration);
    if (Succeeded(status))
        arrivals.graphicsOutputLocator.Signal();
    return status;
}

bool PostScreenIsSetUp()
{
    return arrivals.postScreenSetUp;
}

void SetUpPostScreen()
{
    // The flag is set before the work, so a call made while the screen is being set up returns at
    // once.
    if (std::exchange(arrivals.postScreenSetUp, true))
        return;
    InitPostScreen();
}

void StartPostHotkeysOnce()
{
    if (!std::exchange(arrivals.hotkeysStarted, true))
        StartPostHotkeys();
}

void StartPostHotkeys()
{
    LoadKeyOptionHotkeys();
    // The hook point's members may draw over the logo; one of them may want it back.
    ScreenCopy screen;
    // The copy has to be made before the hook runs; without a graphics output it stays empty.
    if (Has(arrivals.mask, Arrived::GraphicsOutput))
        screen = SaveGraphicsScreen();
    if (RunConsolesReadyHook())
        RestoreGraphicsScreen(std::move(screen));
    StartPostHotkeyPoll();
}

void StartPostHotkeyPoll()
{
    PostContext& post = Post();
    if (post.hotkeyPoll)
        return;
    auto poll = Event::CreatePlain(EventType::Timer | EventType::NotifySignal, Tpl::Callback, PollPostHotkeys, nullptr);
    // If the timer cannot be set, nothing is stored, so a later call can try again.
    if (!poll || Failed(poll->SetTimer(TimerType::Periodic, Milliseconds(500))))
        return;
    post.hotkeyPoll = *std::move(poll);
    // The signal brings on the first poll without waiting out the 500 ms.
    post.hotkeyPoll.Signal();
}

void StopPostTimer()
{
    // Stops the POST timer only; the hotkey poll is a separate event.
    PostContext& post = Post();
    if (!post.postTimer)
        return;
    post.postTimer.CancelTimer();
    post.postTimer.Close();
}
