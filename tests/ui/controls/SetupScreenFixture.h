// Setup's screen over the forms of drivers that a test writes: the forms loaded as at the entry into setup, the
// graphical screen open with the theme of the built volume, and the application with a page object for each page.
#pragma once

#include <gtest/gtest.h>
#include <memory>

#include "board/EmbeddedVolume.h"
#include "core/variables/VariableCache.h"
#include "render/GraphicsScreen.h"
#include "tests/forms/LoadedForms.h"
#include "ui/ApplicationObject.h"
#include "ui/controls/TabBar.h"

class SetupScreenFixture : public testing::Test {
protected:
    // Display modes: 1 is 1024 x 768, 3 is 1920 x 1080.
    explicit SetupScreenFixture(u32 mode = 1)
    {
        const Bytes volume = EmbeddedSetupVolume();
        EfiHandle handle = nullptr;
        EXPECT_EQ(board.machine.CurrentBoot().ProcessFirmwareVolume(volume.data(), volume.size(), &handle),
                  EFI_SUCCESS);
        EfiGraphicsOutputProtocol* display = board.machine.Screen().Protocol();
        EXPECT_EQ(display->SetMode(display, mode), EFI_SUCCESS);
    }
    ~SetupScreenFixture() override
    {
        action.reset();
        application.reset();
        CloseGraphicsScreen();
        VariableCache().FreeSnapshot();
        VariableCache().Free();
    }

    // The forms of the published lists become pages, and the screen shows them. Their first forms stand for the
    // board's own top-level pages, which the tab bar shows, rather than for drivers' pages listed on a page of ours.
    void Start()
    {
        ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
        SetupLists& lists = OwnSetupData().Current();
        for (u32 index = 1; index < lists.pages.size(); ++index)
            lists.pages[index].flags &= ~(PageFlags::Hidden | PageFlags::SpecialClass);
        ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
        ASSERT_EQ(OpenGraphicsScreen(), EFI_SUCCESS);
        auto made = TryMake<ApplicationObject>();
        ASSERT_TRUE(made.has_value());
        application = std::move(*made);
        ASSERT_EQ(application->Initialize(OwnSetupData().Current(), {}), EFI_SUCCESS);
    }

    // The page of that title, by its index in the page list.
    static u32 PageTitled(std::u16string_view title)
    {
        const SetupLists& lists = OwnSetupData().Current();
        for (u32 index = 0; index < lists.pages.size(); ++index) {
            const SetupPageRecord& page = lists.pages[index];
            if (page.package && LoadHiiString(page.package, page.title) == title)
                return index;
        }
        ADD_FAILURE() << "no page is titled so";
        return 0;
    }

    SetupTabBarControl& Bar(u32 page)
    {
        FrameObject* frame = application->Page(page)->FrameOfType(FrameType::TabBar);
        EXPECT_TRUE(frame && frame->Count() == 1);
        return static_cast<SetupTabBarControl&>(*frame->Control(0));
    }

    std::vector<std::u16string> TabTitles(const SetupTabBarControl& bar)
    {
        std::vector<std::u16string> titles;
        for (const TabEntry& tab : bar.Tabs())
            titles.push_back(LoadHiiString(tab.package, tab.title));
        return titles;
    }

    // What the compositor composed at (x, y), red, green and blue.
    static u32 Composed(u32 x, u32 y) { return Graphics()->backBuffer.View().At(i32(x), i32(y)) & ColourMask; }

    ActionObject& KeyAction(ScanCode scan, char16_t character = 0)
    {
        action->kind = ActionKind::Key;
        action->key = {};
        action->key.scanCode = scan;
        action->key.character = character;
        return *action;
    }
    ActionObject& PointerAction(u32 x, u32 y, PointerEvent event = PointerEvent::Click, bool moved = false)
    {
        action->kind = ActionKind::Pointer;
        action->pointer = {.moved = moved ? 1u : 0u, .x = x, .y = y, .event = event};
        return *action;
    }

    forms_test::MachineWithForms board;
    std::unique_ptr<ApplicationObject> application;
    std::unique_ptr<ActionObject> action = std::move(*ActionObject::Create());
};

// A form set whose first form leads down a chain of `depth` forms, each titled with the set's title and its level.
inline IfrBuilder ChainedForms(const Guid& formSet, std::u16string_view title, u16 depth)
{
    IfrBuilder ifr;
    ifr.FormSet({.guid = formSet, .title = IfrText(title), .help = u"A driver's settings"}, [&] {
        for (u16 level = 1; level <= depth; ++level) {
            const std::u16string name =
                level == 1 ? std::u16string(title) : std::u16string(title) + u" " + std::u16string(1, u'0' + level);
            ifr.Form(level, IfrText(name), [&] {
                if (level < depth)
                    ifr.Ref(
                        {.prompt = u"Deeper", .help = u"The next level", .id = static_cast<QuestionId>(0x20 + level)},
                        static_cast<FormId>(level + 1));
                else
                    ifr.Text(u"Bottom", u"The last level", u"here");
            });
        }
    });
    return ifr;
}
