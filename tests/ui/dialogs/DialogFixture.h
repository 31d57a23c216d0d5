// The setup screen open on the machine's display, with the board's key input, for the tests of windows and boxes:
// a modal box runs on the boot's stack (Open) while the test presses keys, one at a time, as a person would.
#pragma once

#include <functional>

#include "board/services/KeyCodeInput.h"
#include "tests/ui/widgets/WidgetFixture.h"

class DialogFixture : public WidgetFixture {
protected:
    explicit DialogFixture(u32 mode = 1) : WidgetFixture(mode) { EXPECT_EQ(InstallKeyCodeInput(), EFI_SUCCESS); }

    // Runs `code` on the boot's stack until it waits for a key; Finished() tells when it has returned.
    void Open(std::function<void()> code)
    {
        finished_ = false;
        machine_.Run([this, code = std::move(code)] {
            code();
            finished_ = true;
        });
    }
    bool Finished() const { return finished_; }

    void Press(std::initializer_list<hosted::Key> keys) { machine_.Press(keys); }

private:
    bool finished_ = false;
};
