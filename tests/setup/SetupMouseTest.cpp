#include "core/variables/SetupData.h"
#include "render/GraphicsContext.h"
#include "render/layout/LayoutTable.h"
#include "tests/firmware/Machine.h"
#include "ui/ApplicationObject.h"

namespace {

using namespace hosted;

u16 ShownFormId()
{
    return OwnSetupData().Current().pages[Application()->currentPage].formId;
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
    machine.ClickAt(header.backButtonX + 10u, header.backButtonY + 10u);
    EXPECT_EQ(ShownFormId(), advanced);
}

}  // namespace
