// A machine for the tests of the board tools: its disks are made first, then the setup screen opens on its display
// with our strings, the board's key input and its information, and a tool runs on the boot's stack (Open) while the
// test presses keys.
#pragma once

#include <functional>

#include "board/services/BoardInfo.h"
#include "tests/ui/dialogs/DialogFixture.h"

class ToolFixture : public DialogFixture {
protected:
    // Display modes: 1 is 1024 x 768, 3 is 1920 x 1080.
    explicit ToolFixture(const std::function<void(Machine&)>& disks = {}, u32 mode = 1) : DialogFixture(mode, disks)
    {
        EXPECT_EQ(InstallBoardInfo(), EFI_SUCCESS);
    }
};
