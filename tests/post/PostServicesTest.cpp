#include <gtest/gtest.h>

#include "PostServicesProtocol.h"
#include "core/support/PostState.h"
#include "core/support/Protocols.h"
#include "post/PostScreen.h"
#include "post/PostServices.h"
#include "post/TextShadowScreen.h"
#include "tests/firmware/GraphicsOutput.h"
#include "tests/firmware/Machine.h"
#include "ui/dialogs/MessageBox.h"

namespace {

// A machine at the POST wait, and the services as another driver finds them.
struct PostServicesMachine {
    Machine machine;
    const PostServicesProtocol* services = nullptr;

    PostServicesMachine()
    {
        machine.Nvram().Write(u"Timeout", std::vector<u8>{60, 0});
        machine.Boot();
        machine.Run([this] { services = FindProtocol<PostServicesProtocol>(); });
    }

    template <typename F>
    auto Call(F call)
    {
        std::invoke_result_t<F, const PostServicesProtocol&> result{};
        machine.Run([&] { result = call(*services); });
        return result;
    }
};

TEST(PostServices, MessagesGoToTheMessageAreaOnlyWhilePostMessagesAreOn)
{
    PostServicesMachine post;
    ASSERT_NE(post.services, nullptr);
    EXPECT_EQ(post.Call([](auto& s) { return s.GetPostState(0, 0, 0, 0); }), 3u);
    EXPECT_EQ(post.Call([](auto& s) { return s.PrintPostMessageLineEx(u"never", 0); }), EFI_UNSUPPORTED);
    EXPECT_EQ(post.Call([](auto& s) { return s.PrintPostMessageLineEx(u"Checking", 1); }), EFI_SUCCESS);
    EXPECT_EQ(post.Call([](auto& s) { return s.PrintPostMessageLine(u" memory"); }), EFI_SUCCESS);
    const auto shadowShows = [](std::u16string_view text) {
        const auto& cells = ShadowScreen().drawn->characters;
        return std::u16string_view(cells.data(), cells.size()).find(text) != std::u16string_view::npos;
    };
    EXPECT_TRUE(shadowShows(u"Checking memory"));
    EXPECT_FALSE(shadowShows(u"never"));

    Post().postMessagesOn = false;
    EXPECT_EQ(post.Call([](auto& s) { return s.PrintPostMessageLine(u"in setup"); }), EFI_UNSUPPORTED);
    EXPECT_EQ(post.Call([](auto& s) { return s.SwitchLogoToTextScreen(); }), EFI_UNSUPPORTED);
    Post().postMessagesOn = true;
}

TEST(PostServices, TheCursorStaysOnTheTextScreen)
{
    PostServicesMachine post;
    const TextScreenSize size = TextSize();
    EXPECT_EQ(post.Call([&](auto& s) { return s.SetPostCursor(size.columns, 0); }), EFI_UNSUPPORTED);
    EXPECT_EQ(post.Call([&](auto& s) { return s.SetPostCursor(3, size.rows); }), EFI_UNSUPPORTED);
    EXPECT_EQ(post.Call([](auto& s) { return s.SetPostCursor(3, 4); }), EFI_SUCCESS);
    usize column = 0;
    usize row = 0;
    EXPECT_EQ(post.Call([&](auto& s) { return s.GetPostCursor(&column, &row); }), EFI_SUCCESS);
    EXPECT_EQ(column, 3u);
    EXPECT_EQ(row, 4u);
    ShadowScreen().messages.cursorRow = size.rows + 5;
    EXPECT_EQ(post.Call([&](auto& s) { return s.GetPostCursor(&column, &row); }), EFI_SUCCESS);
    EXPECT_EQ(row, size.rows - 1);
    EXPECT_EQ(post.Call([&](auto& s) { return s.GetPostCursor(nullptr, &row); }), EFI_INVALID_PARAMETER);
}

TEST(PostServices, TheAttributeIsKeptAndTheReservedSlotRefuses)
{
    PostServicesMachine post;
    EXPECT_EQ(post.Call([](auto& s) { return s.SetPostMessageAttribute(0x1F); }), EFI_SUCCESS);
    u8 attribute = 0;
    EXPECT_EQ(post.Call([&](auto& s) { return s.GetPostMessageAttribute(&attribute); }), EFI_SUCCESS);
    EXPECT_EQ(attribute, 0x1F);
    EXPECT_EQ(post.Call([](auto& s) { return s.ReservedPostService(); }), EFI_UNSUPPORTED);
}

TEST(PostServices, AProgressBarConfiguredBeforeTheLogoGrowsByWholeSteps)
{
    PostServicesMachine post;
    const auto grey = [&](u32 x) { return post.machine.Screen().Pixel(x, 405).red == 0xC0; };
    post.machine.Run([] {
        PostScreen().quietBoot = true;
        PostScreen().display = LocateGopWithDevicePath();
        PostProgressBar() = {};
    });
    EXPECT_EQ(post.Call([](auto& s) { return s.ConfigurePostProgressBar(100, 400, 250, 10, 4); }), EFI_UNSUPPORTED);
    EXPECT_EQ(PostProgressBar().stepWidth, 62u);
    EXPECT_EQ(PostProgressBar().width, 248u);
    post.machine.Run([] { ShowPostProgressBar(); });
    EXPECT_TRUE(grey(100 + 61));
    EXPECT_FALSE(grey(100 + 62 + 10));
    for (int step = 0; step < 3; ++step)
        EXPECT_EQ(post.Call([](auto& s) { return s.StepPostProgressBar(); }), EFI_UNSUPPORTED);
    EXPECT_TRUE(grey(100 + 247));
    EXPECT_EQ(PostProgressBar().filledWidth, 248u);

    // Configured again while the logo is up, it is never drawn.
    post.Call([](auto& s) { return s.ConfigurePostProgressBar(100, 500, 200, 10, 2); });
    post.Call([](auto& s) { return s.StepPostProgressBar(); });
    EXPECT_NE(post.machine.Screen().Pixel(110, 505).red, 0xC0);
}

TEST(PostServices, AStringIsDrawnOnTheLogoScreenOnly)
{
    PostServicesMachine post;
    post.machine.Run([] {
        PostScreen().quietBoot = true;
        PostScreen().display = LocateGopWithDevicePath();
    });
    EXPECT_EQ(post.Call([](auto& s) { return s.DrawPostString(u"", 0, 0, 0, 0, 0); }), EFI_SUCCESS);
    EXPECT_EQ(post.Call([](auto& s) { return s.DrawPostString(u"POST", 20, 30, 0, 0xFFFFFF, 0x000080); }), EFI_SUCCESS);
    EXPECT_EQ(post.machine.Screen().Pixel(20, 30).blue, 0x80);
    EXPECT_EQ(post.machine.Screen().Pixel(20, 30 + 19).blue, 0);

    post.machine.Run([] { PostScreen().quietBoot = false; });
    EXPECT_EQ(post.Call([](auto& s) { return s.DrawPostString(u"POST", 20, 100, 0, 0xFFFFFF, 0x000080); }),
              EFI_UNSUPPORTED);
    EXPECT_EQ(post.Call([](auto& s) { return s.SwitchLogoToTextScreen(); }), EFI_UNSUPPORTED);
}

}  // namespace

namespace {

TEST(PostServices, BoxesAndPopupsOfOtherDriversGoToTheScreenObjects)
{
    PostServicesMachine post;
    EXPECT_EQ(post.Call([](auto& s) { return s.ShowPostInfoBox(u"Fans", u"Checking the fans", 2, nullptr); }),
              EFI_SUCCESS);
    EXPECT_TRUE(TimedInfoBoxShown());
    post.machine.Advance(std::chrono::seconds(3));
    EXPECT_FALSE(TimedInfoBoxShown());

    // Before the POST wait the screen is not ready for a popup list.
    Post().state = PostState::LogoScreen;
    u16 selection = 0;
    EXPECT_EQ(post.Call([&](auto& s) { return s.RunPostPopupList(nullptr, 1, 0, nullptr, 0, &selection); }),
              EFI_NOT_READY);
    Post().state = PostState::WaitingForKeys;
}

}  // namespace
