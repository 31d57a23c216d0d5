// The setup screen open on the machine's display, with the board's key input, for the tests of windows and boxes:
// a modal box runs on the boot's stack (Open) while the test presses keys, one at a time, as a person would.
#pragma once

#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "board/services/KeyCodeInput.h"
#include "core/support/HiiStrings.h"
#include "core/support/Languages.h"
#include "core/support/Protocols.h"
#include "tests/ui/widgets/WidgetFixture.h"
#include "uefi/HiiDatabase.h"

class DialogFixture : public WidgetFixture {
protected:
    // Our string package in English, registered as the entry registers it.
    explicit DialogFixture(u32 mode = 1, const std::function<void(Machine&)>& beforeBoot = {})
        : WidgetFixture(mode, beforeBoot)
    {
        EXPECT_EQ(InstallKeyCodeInput(), EFI_SUCCESS);
        std::ifstream file(TORVEX_STRING_PACKAGE_PATH, std::ios::binary);
        package_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        machine_.Nvram().Write(u"PlatformLang", std::vector<u8>{'e', 'n', '-', 'U', 'S', 0});
        EXPECT_TRUE(InstallInterface(EfiHiiPackageListProtocol::Id, package_.data(), machine_.ImageHandle()));
        EXPECT_EQ(RegisterOwnStrings(), EFI_SUCCESS);
    }
    ~DialogFixture() override
    {
        UnregisterOwnStrings();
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
    std::vector<u8> package_;
    bool finished_ = false;
};
