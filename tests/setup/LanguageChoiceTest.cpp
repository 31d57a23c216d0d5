#include "core/forms/IfrQuestions.h"
#include "core/support/HiiStrings.h"
#include "core/support/Languages.h"
#include "core/variables/SetupData.h"
#include "tests/firmware/Machine.h"
#include "ui/ApplicationObject.h"
#include "ui/FrameObject.h"
#include "ui/PageObject.h"
#include "ui/controls/LanguageSelector.h"

namespace {

using namespace hosted;
using namespace hosted::keys;

TEST(LanguageChoice, AnotherLanguageChosenFromTheButtonAppliesAtOnceAndIsStored)
{
    Machine machine;
    machine.EnterAdvancedSetup();
    LanguageSelector* selector = nullptr;
    machine.Run([&] {
        const FrameObject* frame = Application()->CurrentPage()->FrameOfType(FrameType::LanguageSelector);
        ASSERT_NE(frame, nullptr);
        selector = static_cast<LanguageSelector*>(frame->Control(0));
        selector->OpenLanguageList();
    });
    ASSERT_NE(selector, nullptr);
    ASSERT_NE(selector->Popup(), nullptr);
    machine.Press({Down, Down, Enter});
    EXPECT_EQ(CurrentLanguage(), "de-DE");
    EXPECT_EQ(machine.Nvram().Read(u"PlatformLang"), (std::vector<u8>{'d', 'e', '-', 'D', 'E', 0}));
}

// The prompts of the rows that the Main page lists.
std::vector<std::u16string> MainPageRows(Machine& machine)
{
    machine.Run([] {
        ApplicationObject& application = *Application();
        for (u32 page = 0; page < application.PageCount(); ++page)
            if (OwnSetupData().Current().pages[page].formId == 0x29B3)  // Main, as its tab opens it.
                application.currentPage = page;
        application.rebuildPage = true;
    });
    machine.Advance(std::chrono::milliseconds(300));
    std::vector<std::u16string> rows;
    const FrameObject* list = Application()->CurrentPage()->FrameOfType(FrameType::ControlList);
    for (u32 index = 0; list && index < list->Count(); ++index) {
        const SetupControlRecord& record = list->Control(index)->record;
        if (const auto op = QuestionOpcodeOf(record))
            rows.push_back(LoadHiiString(record.package, GetPromptStringId(*op)));
    }
    return rows;
}

TEST(LanguageChoice, TheLanguageQuestionIsNoRowOfItsPageInAnyLanguage)
{
    Machine machine;
    machine.EnterAdvancedSetup();
    const std::vector<std::u16string> english = MainPageRows(machine);
    ASSERT_FALSE(english.empty());
    EXPECT_EQ(std::ranges::count(english, u"System Language"), 0);
    machine.Run([] {
        const FrameObject* frame = Application()->CurrentPage()->FrameOfType(FrameType::LanguageSelector);
        ASSERT_NE(frame, nullptr);
        static_cast<LanguageSelector*>(frame->Control(0))->OpenLanguageList();
    });
    machine.Press({Down, Down, Enter});
    ASSERT_EQ(CurrentLanguage(), "de-DE");
    const std::vector<std::u16string> german = MainPageRows(machine);
    EXPECT_EQ(german.size(), english.size());
    EXPECT_EQ(std::ranges::count(german, u"Systemsprache"), 0);
}

}  // namespace
