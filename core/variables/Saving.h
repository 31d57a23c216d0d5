// The operations that end a run of setup or change many values at once: discard the changes, load a default copy,
// save everything, and the exit page's actions. The flags here decide how setup ends: the main loop resets the machine
// cold when a reset is required.
#pragma once

#include "core/variables/SetupLinks.h"
#include "core/variables/VariableCache.h"

inline constexpr Guid SetupSavedEvent = "D84BEFF0-159A-4B60-9AB9-AC5C474BD3B1"_guid;

// The variable of this varstore id is told, at its first u16, that a save happened while a reset was required.
inline constexpr u32 ResetFlagVarstoreId = 0xF017;

struct SetupExitState {
    bool somethingSaved = false;
    bool resetRequired = false;
    bool bulkUpdate = false;      // While set, questions do not react to each change.
    bool defaultsLoaded = false;  // Whether the last request to load defaults did so (and was not declined).
};

SetupExitState& SetupExit();

// The actions that the exit page's controls carry.
enum class ExitAction : u64 {
    SaveAndExit = 1,
    DiscardAndExit = 2,
    SaveValues = 3,
    DiscardChanges = 4,
    LoadDefaults = 5,
    SaveUserDefaults = 6,
    RestoreUserDefaults = 7,
    SaveChangesAndExit = 9,
    QuitWithoutRereading = 10,
};

// Reads every value from storage again.
void DiscardChanges(bool confirm);
// Applies a default copy to every question; false when the user declined.
bool LoadDefaults(const VariableCopy& defaults, const MessageBoxTemplate* confirm);
// Writes every variable. When a changed value could not be written, the rest is written, the user is told, the
// changes stay pending and the result is false.
bool SaveAllChanges(const MessageBoxTemplate* confirm);
bool SaveChangesAndExit();
bool DiscardChangesAndExit();
// A key that is not an action does nothing.
void RunExitAction(u64 key);

// What the load-defaults hook point runs unless the board attaches something else.
void DefaultLoadDefaults(const VariableCopy& defaults, const MessageBoxTemplate& confirm);
