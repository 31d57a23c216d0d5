// A machine for the tests of the board tools: its disks are made first, then the setup screen opens on its display
// with our string package and the board's key input and information, and a tool runs on the boot's stack (Open)
// while the test presses keys.
#pragma once

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

#include "board/EmbeddedVolume.h"
#include "board/services/BoardInfo.h"
#include "board/services/KeyCodeInput.h"
#include "core/support/HiiStrings.h"
#include "core/support/Languages.h"
#include "core/support/Protocols.h"
#include "render/GraphicsScreen.h"
#include "tests/firmware/Machine.h"
#include "uefi/HiiDatabase.h"

class ToolFixture : public testing::Test {
protected:
    // Display modes: 1 is 1024 x 768, 3 is 1920 x 1080.
    explicit ToolFixture(const std::function<void(Machine&)>& disks = {}, u32 mode = 1)
    {
        if (disks)
            disks(machine_);
        machine_.Attach();
        const Bytes volume = EmbeddedSetupVolume();
        EfiHandle handle = nullptr;
        EXPECT_EQ(machine_.CurrentBoot().ProcessFirmwareVolume(volume.data(), volume.size(), &handle), EFI_SUCCESS);
        EfiGraphicsOutputProtocol* display = machine_.Screen().Protocol();
        EXPECT_EQ(display->SetMode(display, mode), EFI_SUCCESS);
        EXPECT_EQ(InstallKeyCodeInput(), EFI_SUCCESS);
        EXPECT_EQ(InstallBoardInfo(), EFI_SUCCESS);
        std::ifstream file(TORVEX_STRING_PACKAGE_PATH, std::ios::binary);
        package_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        machine_.Nvram().Write(u"PlatformLang", std::vector<u8>{'e', 'n', '-', 'U', 'S', 0});
        EXPECT_TRUE(InstallInterface(EfiHiiPackageListProtocol::Id, package_.data(), machine_.ImageHandle()));
        EXPECT_EQ(RegisterOwnStrings(), EFI_SUCCESS);
        EXPECT_EQ(OpenGraphicsScreen(), EFI_SUCCESS);
    }
    ~ToolFixture() override
    {
        CloseGraphicsScreen();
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

    Machine machine_;

private:
    std::vector<u8> package_;
    bool finished_ = false;
};
