#include <gtest/gtest.h>

#include "board/services/MailClient.h"

TEST(MailClient, ComposesAMessageThatTheServerTakesWhole)
{
    std::u16string name = u"LOG\".TXT";
    u8 data[] = {'M', 'a', 'n', 0, 0xFF};
    const MailAttachment attachment{name.data(), data, sizeof(data), 0};
    const std::string message =
        ComposeMailMessage("ada@example.org", "support1@torvex.example", "Boot\r\nBcc: x@example.org",
                           "Line one\n.hidden\n..two\nlast", std::span(&attachment, 1));
    EXPECT_TRUE(
        message.starts_with("From: <ada@example.org>\r\nTo: <support1@torvex.example>\r\n"
                            "Subject: BootBcc: x@example.org\r\n"))
        << message;
    EXPECT_NE(message.find("\r\n\r\nLine one\r\n..hidden\r\n...two\r\nlast\r\n"), std::string::npos)
        << "a line that begins with a dot does not end the message";
    EXPECT_NE(message.find("filename=\"LOG.TXT\"\r\n\r\nTWFuAP8=\r\n"), std::string::npos) << message;
    EXPECT_TRUE(message.ends_with("--torvex-support-part--\r\n"));
    EXPECT_EQ(message.find("\n.\r\n"), std::string::npos);
}

TEST(MailClient, RefusesAnAddressThatWouldChangeTheCommand)
{
    for (const char* sender : {"", "a@b>\r\nRCPT TO:<c@d", "a b@c", "a@b\x7f"})
        EXPECT_TRUE(ComposeMailMessage(sender, "s@t", "x", "y", {}).empty()) << sender;
    EXPECT_TRUE(ComposeMailMessage("a@b", "s@t>", "x", "y", {}).empty());
}
