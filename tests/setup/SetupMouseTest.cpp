#include "core/variables/SetupData.h"
#include "render/GraphicsContext.h"
#include "render/layout/LayoutTable.h"
#include "tests/firmware/Machine.h"
#include "ui/ApplicationObject.h"

using namespace std::chrono_literals;

namespace {

using namespace hosted;

u16 ShownFormId()
{
    return OwnSetupData().Current().pages[Application()->currentPage].formId;
}

// The tablet at a pixel of the 1024 x 768 screen, as a person clicks: there first, then down and up.
void ClickAt(Machine& machine, u64 x, u64 y)
{
    for (const bool pressed : {false, true, false}) {
        machine.Touch(x * 0x7FFF / 1023, y * 0x7FFF / 767, pressed);
        machine.Advance(200ms);
    }
    machine.Advance(1s);
}

TEST(SetupMouse, TheBreadcrumbsArrowLeadsBackFromASubmenu)
{
    Machine machine({.tablet = true});
    machine.EnterAdvancedSetup();
    machine.Press(keys::Right);  // Advanced, which starts with its submenus.
    const u16 advanced = ShownFormId();
    machine.Select(u"CPU Configuration");
    ASSERT_NE(ShownFormId(), advanced);
    const HeaderLayout& header = Graphics()->layout->header;
    ClickAt(machine, header.backButtonX + 10u, header.backButtonY + 10u);
    EXPECT_EQ(ShownFormId(), advanced);
}

}  // namespace
