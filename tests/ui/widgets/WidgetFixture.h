// A machine with the built setup volume in its firmware volumes and the setup screen open on its display, for the
// tests of widgets: actions are made here as a modal loop would hand them over.
#pragma once

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>

#include "ActionCode.h"
#include "board/EmbeddedVolume.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "render/GraphicsContext.h"
#include "render/GraphicsScreen.h"
#include "tests/firmware/Machine.h"
#include "uefi/HiiDatabase.h"
#include "ui/ActionObject.h"

class WidgetFixture : public testing::Test {
protected:
    // Display modes: 1 is 1024 x 768, 3 is 1920 x 1080. `beforeBoot` adds what the boot is to find, such as disks.
    explicit WidgetFixture(u32 mode = 1, const std::function<void(Machine&)>& beforeBoot = {})
    {
        if (beforeBoot)
            beforeBoot(machine_);
        machine_.Attach();
        const Bytes volume = EmbeddedSetupVolume();
        EfiHandle handle = nullptr;
        EXPECT_EQ(machine_.CurrentBoot().ProcessFirmwareVolume(volume.data(), volume.size(), &handle), EFI_SUCCESS);
        EfiGraphicsOutputProtocol* display = machine_.Screen().Protocol();
        EXPECT_EQ(display->SetMode(display, mode), EFI_SUCCESS);
        EXPECT_EQ(OpenGraphicsScreen(), EFI_SUCCESS);
        auto action = ActionObject::Create();
        EXPECT_TRUE(action.has_value());
        action_ = std::move(*action);
    }
    ~WidgetFixture() override
    {
        action_.reset();
        CloseGraphicsScreen();
        if (!ownStrings_.empty())
            UnregisterOwnStrings();
    }

    // Our string package, registered as the driver's entry registers it.
    void UseOwnStrings()
    {
        std::ifstream file(TORVEX_STRING_PACKAGE_PATH, std::ios::binary);
        ownStrings_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        EXPECT_TRUE(InstallInterface(EfiHiiPackageListProtocol::Id, ownStrings_.data(), machine_.ImageHandle()));
        EXPECT_EQ(RegisterOwnStrings(), EFI_SUCCESS);
    }

    ActionObject& Pointer(u32 x, u32 y, PointerEvent event = PointerEvent::None, bool moved = false)
    {
        action_->kind = ActionKind::Pointer;
        action_->pointer = {.moved = moved ? 1u : 0u, .x = x, .y = y, .event = event};
        return *action_;
    }
    ActionObject& MovedTo(u32 x, u32 y) { return Pointer(x, y, PointerEvent::None, true); }
    ActionObject& ClickAt(u32 x, u32 y) { return Pointer(x, y, PointerEvent::Click); }
    ActionObject& HeldAt(u32 x, u32 y) { return Pointer(x, y, PointerEvent::Dragging, true); }
    ActionObject& Key(ScanCode scan, char16_t character = 0)
    {
        action_->kind = ActionKind::Key;
        action_->key = {};
        action_->key.scanCode = scan;
        action_->key.character = character;
        return *action_;
    }
    ActionObject& Enter() { return Key(ScanCode::Null, u'\r'); }
    ActionObject& Ticks(u32 count)
    {
        action_->kind = ActionKind::Ticks;
        action_->ticks = count;
        return *action_;
    }

    // What the compositor composed at (x, y), red, green and blue.
    static u32 Composed(i32 x, i32 y) { return Graphics()->backBuffer.View().At(x, y) & ColourMask; }
    u32 Shown(u32 x, u32 y)
    {
        const EfiGraphicsOutputBltPixel pixel = machine_.Screen().Pixel(x, y);
        return u32{pixel.red} << 16 | u32{pixel.green} << 8 | pixel.blue;
    }

    Machine machine_;
    std::vector<u8> ownStrings_;
    std::unique_ptr<ActionObject> action_;
};
