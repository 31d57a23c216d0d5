// A machine whose firmware volumes hold the built setup.fv, with its fonts loaded, for the tests of text.
#pragma once

#include <gtest/gtest.h>

#include "board/EmbeddedVolume.h"
#include "render/GraphicsContext.h"
#include "render/text/Fonts.h"
#include "tests/firmware/Machine.h"

class TextFixture : public testing::Test {
protected:
    TextFixture()
    {
        machine_.Attach();
        const Bytes volume = EmbeddedSetupVolume();
        EfiHandle handle = nullptr;
        EXPECT_EQ(machine_.CurrentBoot().ProcessFirmwareVolume(volume.data(), volume.size(), &handle), EFI_SUCCESS);
        EXPECT_EQ(LoadFonts(), EFI_SUCCESS);
    }
    ~TextFixture() override
    {
        FreeGraphicsContext();
        FreeFonts();
    }

    // A graphics context on the display in one of its modes: 800 x 600, 1024 x 768, 1280 x 1024, 1920 x 1080.
    void OpenScreen(u32 mode, u16 fontSize)
    {
        FreeGraphicsContext();
        EfiGraphicsOutputProtocol* display = machine_.Screen().Protocol();
        ASSERT_EQ(display->SetMode(display, mode), EFI_SUCCESS);
        ASSERT_EQ(CreateGraphicsContext(), EFI_SUCCESS);
        Graphics()->fontWidth = fontSize;
        Graphics()->fontHeight = fontSize;
    }

    Machine machine_;
};
