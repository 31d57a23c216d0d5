// How far this boot has come, and what the user has asked of it. Every layer reads this; the POST hotkey timer writes
// the requests while the main flow runs.
#pragma once

#include <atomic>

#include "core/support/Event.h"

// In the order of a boot: some code asks whether a state has been passed.
enum class PostState : u8 {
    DriverStart = 0,
    TextScreen = 1,
    LogoScreen = 2,
    WaitingForKeys = 3,
    EnteringSetup = 4,
    InSetup = 5,
    BootMenu = 6,
    Booting = 7,
};

// The value of the "BootFlow" variable. Other drivers may store values that have no name here.
enum class BootFlow : u32 {
    Normal = 0,
    FirmwareUi = 4,
    BootMenu = 6,
    HandOff = 7,  // Another driver boots: the launcher only calls its hook.
    HotkeyBoot = 0x0A,
    UpdateFromDisk = 0x1005,
};

inline constexpr u32 NoHotkeyOption = 0xFFFFFFFF;

struct PostContext {
    std::atomic<PostState> state = PostState::DriverStart;
    std::atomic<bool> setupRequested = false;
    std::atomic<BootFlow> requestedBootFlow = BootFlow::Normal;
    u16 startPageIndex = 0;  // Where setup opens; 0 for its first page.
    // The boot option whose Key#### hotkey the poll saw, for the hotkey boot flow; NoHotkeyOption while none.
    std::atomic<u32> hotkeyOption = NoHotkeyOption;
    u64 flowNestingCount = 0;  // Calls of RunPostToBoot that have not returned.
    // Set when the boot flow forbids booting: the POST flow then only runs setup, and no control of setup boots or
    // launches anything.
    bool stayInSetup = false;
    bool inSetupForFlow = false;              // Setup runs on behalf of the POST flow: SendForm is refused.
    std::atomic<bool> postMessagesOn = true;  // Off while setup runs: POST messages would write over its screen.
    // Set while a POST warning waits for its own keys: the hotkey poll, which drops what is no hotkey, leaves them.
    std::atomic<bool> warningReadsKeys = false;
    Event hotkeyPoll;  // Polls the POST hotkeys until the keys are no longer wanted.
    Event postTimer;   // A timer of POST's own that setup and a boot stop.
};

PostContext& Post();
