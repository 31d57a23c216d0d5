#include "tests/ui/dialogs/DialogFixture.h"
#include "update/flash/FlashScreens.h"

namespace {

namespace k = hosted::keys;

class InternetUpdateConfirmation : public DialogFixture {};

TEST_F(InternetUpdateConfirmation, AnswersSuccessOnlyForUpdate)
{
    const struct {
        std::initializer_list<hosted::Key> keys;
        const char* description;
        EFI_STATUS answer;
    } cases[] = {
        {{k::Left, k::Enter}, "Fixes the fan curve.", EFI_SUCCESS},
        {{k::Tab, k::Enter}, nullptr, EFI_SUCCESS},
        {{k::Enter}, nullptr, EFI_ABORTED},  // "Cancel" has the focus first.
        {{k::Escape}, "Fixes the fan curve.", EFI_ABORTED},
    };
    for (const auto& each : cases) {
        EFI_STATUS answer = EFI_NOT_STARTED;
        Open([&] { answer = ConfirmInternetUpdate(u"Skelv Flash", u"Firmware version P1.40", each.description); });
        EXPECT_FALSE(Finished());
        Press(each.keys);
        EXPECT_TRUE(Finished());
        EXPECT_EQ(answer, each.answer);
    }
    EXPECT_EQ(ConfirmInternetUpdate(nullptr, u"Firmware version P1.40", nullptr), EFI_ABORTED);
}

}  // namespace
