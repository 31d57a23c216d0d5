// The statements of the rows that the screen makes by itself: the tab bar, the help text and the first page's exit
// actions. They live as IFR of our own, so that the classes read them as they read any question's opcode.
#pragma once

#include "uefi/Types.h"

struct StaticStatementSet {
    const u8* tabBar;
    u8* help;  // A SUBTITLE whose prompt is the help text shown.
    // A TEXT statement with the prompt and help of one of the first page's rows.
    const u8* FirstPageRow(StringId prompt, StringId help, usize row) const;
};

const StaticStatementSet& StaticStatements();
