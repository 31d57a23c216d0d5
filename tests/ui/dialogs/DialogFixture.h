// The setup screen open on the machine's display, with the board's key input and our strings in English, for the
// tests of windows, boxes and tools: a modal box runs on the boot's stack (Open) while the test presses keys, one at a
// time, as a person would.
#pragma once

#include <functional>
#include <vector>

#include "board/services/KeyCodeInput.h"
#include "core/support/Languages.h"
#include "tests/ui/widgets/WidgetFixture.h"

class DialogFixture : public WidgetFixture {
protected:
    explicit DialogFixture(u32 mode = 1, const std::function<void(Machine&)>& beforeBoot = {})
        : WidgetFixture(mode, beforeBoot)
    {
        EXPECT_EQ(InstallKeyCodeInput(), EFI_SUCCESS);
        machine_.Nvram().Write(u"PlatformLang", std::vector<u8>{'e', 'n', '-', 'U', 'S', 0});
        UseOwnStrings();
    }
    ~DialogFixture() override
    {
        LanguageList().clear();
        SetCurrentLanguage({});
    }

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
