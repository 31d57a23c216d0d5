// Which text mode the console takes before a text screen: a full-HD mode of the platform's own text-output driver
// when the board's settings ask for one, otherwise the mode of the size that the screen wants, or a standard size.
#pragma once

#include "uefi/Types.h"

// The first mode of the system table's text output that has exactly that size; -1 when none has.
i32 FindTextMode(usize columns, usize rows);
// The mode to set: always a mode number, 0 when nothing better is found.
i32 ChooseTextMode(usize rows, usize columns);
