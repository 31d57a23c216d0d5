// The layout table that text drawing reads: the open screen's, or, on a screen that chose none (the boot picker's),
// the one that its size would take.
#pragma once

#include "render/layout/LayoutTable.h"

const LayoutTable& CurrentLayoutTable();
