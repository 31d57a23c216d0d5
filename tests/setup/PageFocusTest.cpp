#include <cstring>
#include <gtest/gtest.h>

#include "core/forms/builder/IfrBuilder.h"
#include "core/support/HiiStrings.h"
#include "core/variables/SetupData.h"
#include "core/variables/VariableCache.h"
#include "tests/firmware/Machine.h"
#include "ui/ApplicationObject.h"
#include "ui/FrameObject.h"
#include "ui/PageObject.h"

namespace {

using namespace hosted::keys;

constexpr Guid DriverFormSet = "5A6B7C8D-9E0F-4A1B-8C2D-3E4F5A6B7C8D"_guid;
constexpr QuestionId Enable = 0x10;
constexpr QuestionId Unexplained = 0x11;
constexpr QuestionId Lock = 0x12;

// A driver's page: a question with help, one without, and one that greys itself out once it is on.
IfrBuilder DriverForms()
{
    IfrBuilder ifr;
    ifr.FormSet({.guid = DriverFormSet, .title = u"Focus Driver", .help = u"Its settings"}, [&] {
        ifr.VarStore(1, DriverFormSet, "Config", 8);
        ifr.Form(1, u"Focus Driver", [&] {
            ifr.Checkbox({.prompt = u"Enable", .help = u"Turns the device on.", .id = Enable, .varStore = 1});
            ifr.Checkbox({.prompt = u"Unexplained", .id = Unexplained, .varStore = 1, .offset = 1});
            ifr.GrayoutIf(
                [&] { ifr.EqIdVal(Lock, 1); },
                [&] {
                    ifr.Checkbox(
                        {.prompt = u"Lock", .help = u"Cannot be undone here.", .id = Lock, .varStore = 1, .offset = 2});
                });
        });
    });
    return ifr;
}

class PageFocus : public testing::Test {
protected:
    PageFocus()
    {
        machine_.EnterAdvancedSetup();
        machine_.Run([&] {
            const auto list = DriverForms().PackageList("6B7C8D9E-0F1A-4B2C-9D3E-4F5A6B7C8D9E"_guid);
            ASSERT_TRUE(list);
            ASSERT_EQ(
                Hii().database->NewPackageList(
                    Hii().database, reinterpret_cast<const EfiHiiPackageListHeader*>(list->data()), nullptr, &driver_),
                EFI_SUCCESS);
        });
        Settle();
        machine_.Run([&] {
            const SetupLists& lists = OwnSetupData().Current();
            for (u32 index = 1; index < lists.pages.size(); ++index)
                if (lists.pages[index].package == driver_ && lists.pages[index].formId == 1)
                    Application()->currentPage = index;
        });
        Settle();
    }

    void SetUp() override
    {
        ASSERT_TRUE(List());
        ASSERT_EQ(List()->Count(), 3u);
        ASSERT_EQ(Focused(), Enable);
    }

    void Settle()
    {
        machine_.Advance(std::chrono::milliseconds(200));
        machine_.Settle();
    }

    FrameObject* List() const
    {
        PageObject* page = Application() ? Application()->CurrentPage() : nullptr;
        return page && page->pageData.package == driver_ ? page->FrameOfType(FrameType::ControlList) : nullptr;
    }

    // What the help frame's text block shows: the string of its statement's prompt, from its package.
    std::u16string ShownHelp() const
    {
        const PageObject* page = Application() ? Application()->CurrentPage() : nullptr;
        const FrameObject* help = page ? page->FrameOfType(FrameType::Help) : nullptr;
        const ControlBase* block = help ? help->Control(0) : nullptr;
        if (!block || !block->record.question)
            return u"";
        StringId text = 0;
        std::memcpy(&text, reinterpret_cast<const u8*>(block->record.question) + 2, sizeof(text));
        return LoadHiiString(block->record.package, text);
    }

    QuestionId Focused() const
    {
        const ControlBase* control = List() ? List()->FocusedControl() : nullptr;
        return control && control->focus ? control->record.questionId : 0;
    }

    Machine machine_;
    HiiHandle driver_ = nullptr;
};

TEST_F(PageFocus, AQuestionWithoutHelpTakesTheHelpOfTheOneBeforeItOffTheScreen)
{
    EXPECT_EQ(ShownHelp(), u"Turns the device on.");
    machine_.Press(Down);
    ASSERT_EQ(Focused(), Unexplained);
    EXPECT_EQ(ShownHelp(), u"");
}

TEST_F(PageFocus, AQuestionThatIsGreyedOutWhileFocusedLosesTheFocusAndTakesNoMoreEdits)
{
    machine_.Press({Down, Down});
    ASSERT_EQ(Focused(), Lock);
    machine_.Press(hosted::Key(u'+'));
    const auto value = [&] {
        const ControlBase* lock = List()->Control(2);
        u8 byte = 0;
        VariableCache().ReadValue(lock->record.variableIndex, 2, MutableBytesOf(byte));
        return byte;
    };
    ASSERT_EQ(value(), 1);
    EXPECT_NE(Focused(), Lock);
    machine_.Press(hosted::Key(u'+'));
    EXPECT_EQ(value(), 1) << "a greyed-out question was changed";
}

}  // namespace
