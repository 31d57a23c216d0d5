// The names of all firmware variables, taken whole before any is read, so that reading and writing them cannot move
// the firmware's walk.
#pragma once

#include <vector>

#include "core/support/Strings.h"

std::vector<String> ListVariableNames();
