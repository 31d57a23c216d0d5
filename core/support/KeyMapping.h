// What a key or a pointer event means to a screen object, as the engine maps it: the defaults that the hook table
// attaches to the two mapping hook points, and the rule by which the engine compares shift states.
#pragma once

#include "ActionCode.h"
#include "PointerState.h"
#include "platform/KeyCodeInput.h"

// The one rule by which the engine compares shift states: a pattern that names both sides of a modifier is met by
// either; bit 31, the valid flag, is not compared.
bool MatchKeyShiftState(u32 actual, u32 pattern);

// The engine's mapping: the keys of its key table, then any letter or digit.
ActionCode DefaultMapKeyToAction(KeyData key);
ActionCode DefaultMapPointerToAction(const PointerState& pointer);
