// What the tests of the object model share: a control of fixed height that counts what it is asked, key actions,
// and a page list built in memory.
#pragma once

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "board/EmbeddedVolume.h"
#include "board/services/KeyCodeInput.h"
#include "core/variables/SetupData.h"
#include "render/GraphicsContext.h"
#include "render/GraphicsScreen.h"
#include "render/layout/LayoutTable.h"
#include "tests/firmware/Machine.h"
#include "ui/ActionObject.h"
#include "ui/ControlBase.h"

namespace fixtures {

// A row of a list: it takes the focus unless told not to, and keeps the height that it was made with.
class Row : public ControlBase {
public:
    explicit Row(u16 rowHeight = 40, bool focusable = true) : rowHeight_(rowHeight), focusable_(focusable) {}
    ~Row() override
    {
        if (destroyed_)
            ++*destroyed_;
    }

    EFI_STATUS SetFocus(bool on) override
    {
        if (on && !focusable_)
            return EFI_UNSUPPORTED;
        return StoreFocus(on);
    }
    EFI_STATUS SetDimensions(u16 newWidth, u16) override { return ControlBase::SetDimensions(newWidth, rowHeight_); }
    Result<u16> GetControlHeight(const FrameLayoutEntry&) const override { return 1; }
    EFI_STATUS Draw() override
    {
        ++draws;
        drawn = true;
        return EFI_SUCCESS;
    }
    EFI_STATUS HandleAction(ActionObject&) override
    {
        ++actions;
        return answer;
    }

    // Reports a value, as a control does when the user chose one.
    bool ReportValue(u32 variable)
    {
        return Report({.kind = ControlEventKind::ValueChanged, .variableIndex = variable});
    }

    void CountDestructionIn(int& counter) { destroyed_ = &counter; }

    int draws = 0;
    int actions = 0;
    EFI_STATUS answer = EFI_UNSUPPORTED;

private:
    u16 rowHeight_;
    bool focusable_;
    int* destroyed_ = nullptr;
};

inline KeyData KeyOf(ScanCode scanCode, char16_t character = 0, u32 shift = 0)
{
    KeyData key{};
    key.scanCode = scanCode;
    key.character = character;
    key.shiftState = static_cast<KeyShiftState>(shift);
    return key;
}

inline void SetKey(ActionObject& action, ScanCode scanCode, char16_t character = 0, u32 shift = 0)
{
    action.kind = ActionKind::Key;
    action.key = KeyOf(scanCode, character, shift);
}

// A machine with the built setup volume, the setup screen open on its display at 1024 x 768, and the board's key
// input service.
class ScreenTest : public testing::Test {
protected:
    explicit ScreenTest(hosted::MachineSetup setup = {}) : machine_(setup)
    {
        machine_.Attach();
        EXPECT_EQ(InstallKeyCodeInput(), EFI_SUCCESS);
        const Bytes volume = EmbeddedSetupVolume();
        EfiHandle handle = nullptr;
        EXPECT_EQ(machine_.CurrentBoot().ProcessFirmwareVolume(volume.data(), volume.size(), &handle), EFI_SUCCESS);
        EfiGraphicsOutputProtocol* display = machine_.Screen().Protocol();
        display->SetMode(display, 1);
        EXPECT_EQ(OpenGraphicsScreen(), EFI_SUCCESS);
    }
    ~ScreenTest() override { CloseGraphicsScreen(); }

    std::unique_ptr<ActionObject> NewAction()
    {
        auto action = ActionObject::Create();
        EXPECT_TRUE(action.has_value());
        return action ? *std::move(action) : nullptr;
    }

    Machine machine_;
};

// A page list of page records without controls, as the setup data lays it out: a count, the offsets, the records.
class PageList {
public:
    explicit PageList(std::vector<SetupPageRecord> pages) : pages_(std::move(pages))
    {
        const u32 count = u32(pages_.size());
        list_.resize(4 * (1 + pages_.size()));
        std::memcpy(list_.data(), &count, 4);
        for (u32 index = 0; index < count; ++index) {
            const u32 offset = index * u32(sizeof(SetupPageRecord));
            std::memcpy(list_.data() + 4 * (1 + index), &offset, 4);
        }
        lists_.pageArea = reinterpret_cast<u8*>(pages_.data());
        lists_.pages = SetupList<SetupPageRecord>(list_.data(), lists_.pageArea);
    }

    const SetupLists& Lists() const { return lists_; }

private:
    std::vector<SetupPageRecord> pages_;
    std::vector<u8> list_;
    SetupLists lists_;
};

inline SetupPageRecord PageRecord(u16 pageId, u16 parent, bool published = true)
{
    SetupPageRecord record{};
    record.package = published ? reinterpret_cast<HiiHandle>(uintptr_t{0x1000} + pageId) : nullptr;
    record.pageId = pageId;
    record.parentPageId = parent;
    return record;
}

}  // namespace fixtures
