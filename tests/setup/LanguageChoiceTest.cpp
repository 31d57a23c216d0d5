#include "core/support/Languages.h"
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

}  // namespace
