/*
 * Takes a support request from the stored contact details through the form check, the choice of
 * recipient and the composing of the mail to its sending, with a scripted mail client and recorded
 * message boxes in place of real ones. FilledRequest supplies a request that passes the check, and
 * a test then changes the fields it is about. Send runs the whole path inside a dialog and
 * compares the box that reports the outcome, while the tests of the recipient, the check and the
 * composed text call those functions directly. The scripted client and the list of shown boxes are
 * reached through statics, so they have to be set or cleared before a send. The attachment test at
 * the end builds its own machine with a USB stick.
 */
#include <gtest/gtest.h>

#include "BuildSettings.h"
#include "core/support/File.h"
#include "strings/SupportRequest.h"
#include "tests/ui/dialogs/DialogFixture.h"
#include "tests/update/RecordedBoxes.h"
#include "tests/update/ScriptedMail.h"
#include "uefi/SimpleFileSystem.h"
#include "update/support/SupportRequest.h"

namespace {

// Passes CheckSupportRequest as it stands, so a case that blanks or spoils a field is refused for
// that change alone. The description holds a CR LF on purpose: a line break there has to survive
// into the mail body.
SupportRequest FilledRequest()
{
    SupportRequest request;
    request[SupportField::Name] = u"Ada Lovelace";
    request[SupportField::Phone] = u"+44 20 7946 0000";
    request[SupportField::Country] = u"UK";
    request[SupportField::Email] = u"ada@example.org";
    request[SupportField::Language] = u"English-Europe";
    request[SupportField::Os] = u"Linux";
    request[SupportField::Subject] = u"No display";
    request.description = u"The screen stays dark.\r\nAfter the update.";
    request.issue = u"The CPU frequency is shown incorrectly.";
    return request;
}

class SupportRequestTest : public DialogFixture {
protected:
    SupportRequestTest()
    {
        // Members are complete before the constructor body runs, so the static points at a
        // finished object.
        ScriptedMail::current = &mail_;
        EXPECT_TRUE(InstallProtocol(ScriptedMailClient));
    }
    // This body runs before mail_ is destroyed, so the static is not left pointing at a dead
    // object.
    ~SupportRequestTest() override { ScriptedMail::current = nullptr; }

    // Sends; the box that says how it went is the only one.
    EFI_STATUS Send(SupportRequest& request, std::u16string_view expectedMessage)
    {
        // A test may send twice, and a box left from the first send would break the count of one
        // below.
        RecordedBoxes::shown.clear();
        // Stays in place if the lambda does not run, so a send that never happened cannot pass for
        // EFI_SUCCESS.
        EFI_STATUS status = EFI_NOT_STARTED;
        // The lambda holds references to status and request in this frame, so the send has to be
        // over before the function returns; Finished() checks that.
        Open([&] { status = SendSupportMail(request); });
        EXPECT_TRUE(Finished());
        EXPECT_EQ(RecordedBoxes::shown.size(), 1u);
        // EXPECT_EQ reports and goes on, so this guard keeps an empty list from being indexed.
        // ASSERT_EQ is no choice here, because it returns without a value and this function
        // returns a status.
        if (!RecordedBoxes::shown.empty()) {
            EXPECT_EQ(RecordedBoxes::shown[0].title, u"UEFI Norvo Service");
            // Callers pass just the opening of the message; the text after it is not compared.
            EXPECT_TRUE(RecordedBoxes::shown[0].message.starts_with(expectedMessage))
                << std::string(RecordedBoxes::shown[0].message.begin(), RecordedBoxes::shown[0].message.end());
        }
        return status;
    }

    RecordedBoxes boxes_;
    ScriptedMail mail_;
};

}  // namespace

TEST_F(SupportRequestTest, SendsTheRequestWithTheSystemAndTheAttachmentToTheLanguagesAddress)
{
    SupportRequest request = FilledRequest();
    request[SupportField::Language] = u"German";
    // The zero among the bytes shows that the attachment travels by its length and is not cut like
    // a terminated string.
    auto data = Buffer::CopyOf(std::vector<u8>{1, 2, 3, 0, 5});
    request.attachment = SupportAttachment{u"LOG.TXT", std::move(*data)};
    EXPECT_EQ(Send(request, u"Your request has been submitted"), EFI_SUCCESS);

    EXPECT_EQ(mail_.sender, u"ada@example.org");
    EXPECT_EQ(mail_.recipient, BuildSettings::SupportMailbox3);
    // The model name stands between two dollar signs, so an empty one leaves "$$", where the model
    // TX-1 gives "$TX-1$".
    EXPECT_EQ(mail_.subject, "$$ No display") << "no board information: the model is empty";
    // Fields are joined by a bare line feed, while the description keeps its own CR LF. Head and
    // tail are compared separately, and what lies between them is left open.
    EXPECT_TRUE(
        mail_.body.starts_with("Name:Ada Lovelace\nPhone:+44 20 7946 0000\nCountry:UK\n"
                               "Email:ada@example.org\nLanguage:German\nOS:Linux\nSubject:No display\n"
                               "Issue Item :The CPU frequency is shown incorrectly.\nProblem Description:\n"
                               "The screen stays dark.\r\nAfter the update.\n"))
        << mail_.body;
    EXPECT_TRUE(mail_.body.ends_with("System Configuration: N/A\n\ntest\ntest\n")) << mail_.body;
    // ASSERT stops the test here, since the next lines index the first element.
    ASSERT_EQ(mail_.attachments.size(), 1u);
    EXPECT_EQ(mail_.attachments[0].first, u"LOG.TXT");
    EXPECT_EQ(mail_.attachments[0].second, (std::vector<u8>{1, 2, 3, 0, 5}));
    EXPECT_FALSE(request.attachment) << "the attachment went with the mail";
    EXPECT_EQ(mail_.closed, 1);
    // The client notes the popup's text and percentage during the send, because the popup is gone
    // by the time Send returns, as the last check confirms.
    EXPECT_EQ(mail_.shownWhileSending, u"Sending request...");
    EXPECT_EQ(mail_.percentWhileSending, 26u) << "the client's first step: 1 x 6 + 20";
    EXPECT_FALSE(ProgressPopupShown());
}

TEST_F(SupportRequestTest, AFailureSaysWhereAndDropsTheAttachment)
{
    SupportRequest request = FilledRequest();
    mail_.connectStatus = EFI_TIMEOUT;
    EXPECT_EQ(Send(request, u"Cannot connect to internet"), EFI_TIMEOUT);
    // The connection failed, yet the close still has to happen. The counter runs over the whole
    // test, so it is read before the second send.
    EXPECT_EQ(mail_.closed, 1) << "an opened client is closed";

    // Connecting has to work again, or the second send would stop at the same place and never
    // reach the scripted send error.
    mail_.connectStatus = EFI_SUCCESS;
    mail_.sendStatus = EFI_DEVICE_ERROR;
    // The content of the four bytes does not matter, just that an attachment is present. A failed
    // send empties it as a successful one does, so a retry has to attach the file again.
    request.attachment = SupportAttachment{u"A.BIN", std::move(*Buffer::Allocate(4))};
    // This message carries the mail's subject in parentheses, here with the empty model name.
    EXPECT_EQ(Send(request, u"Server connection error! ($$ No display)"), EFI_DEVICE_ERROR);
    EXPECT_FALSE(request.attachment) << "the form shows no attachment that it no longer holds";
}

TEST_F(SupportRequestTest, ChoosesTheRecipientByLanguageThenCountry)
{
    struct Case {
        std::u16string_view language, country;
        std::string_view address;
    };
    // German with China shows that a known language wins over the country. "Other", its German
    // form "Andere" and an empty language leave the choice to the country, which has to match as
    // "usa" as well as "AMERIC". Japan matches nothing and gets the default mailbox.
    const Case cases[] = {
        {u"German", u"China", BuildSettings::SupportMailbox3},
        {u"Deutsch", u"", BuildSettings::SupportMailbox3},  // Shown in German when it was chosen.
        {u"中文", u"", BuildSettings::SupportMailbox1},
        {u"Other", u"usa", BuildSettings::SupportMailbox4},
        {u"Andere", u"AMERIC", BuildSettings::SupportMailbox4},
        {u"Other", u"Japan", BuildSettings::DefaultSupportMailbox},
        {u"Brasil", u"", BuildSettings::SupportMailbox5},
        {u"", u"netherlands", BuildSettings::SupportMailbox6},
    };
    for (const Case& c : cases) {
        SupportRequest request;
        request[SupportField::Language] = c.language;
        request[SupportField::Country] = c.country;
        EXPECT_EQ(FindSupportRecipient(request), c.address) << std::string(c.country.begin(), c.country.end());
    }
}

TEST_F(SupportRequestTest, RefusesEmptyFieldsBeforeABadAddress)
{
    struct Case {
        std::u16string_view email, subject;
        // Empty when the request is accepted, otherwise the text to show.
        std::optional<StringId> message;
    };
    // An address needs exactly one @ with text on both sides, so "a@b" passes and "a@@b" does not.
    // The last row is wrong twice, with a bad address and an empty subject, and has to report the
    // empty field; that fixes the order of the two checks.
    const Case cases[] = {
        {u"a@b", u"s", std::nullopt},
        {u"@ab", u"s", Str::SupportFormBadEmail},
        {u"ab@", u"s", Str::SupportFormBadEmail},
        {u"a@@b", u"s", Str::SupportFormBadEmail},
        {u"ab", u"s", Str::SupportFormBadEmail},
        {u"ab", u"", Str::SupportFormFillAll},
    };
    for (const Case& c : cases) {
        SupportRequest request = FilledRequest();
        request[SupportField::Email] = c.email;
        request[SupportField::Subject] = c.subject;
        EXPECT_EQ(CheckSupportRequest(request), c.message) << std::string(c.email.begin(), c.email.end());
    }
    // The description is a member of its own and not one of the indexed fields, yet it is required
    // just the same.
    SupportRequest noDescription = FilledRequest();
    noDescription.description.clear();
    EXPECT_EQ(CheckSupportRequest(noDescription), Str::SupportFormFillAll);
}

TEST_F(SupportRequestTest, TheMailStaysWholeAndItsHeadersSingleLine)
{
    BoardInfoProtocol board{};
    // Five bytes take the terminator along with the four characters.
    std::memcpy(board.modelName, "TX-1", 5);
    board.versionLetter = 'P';
    board.majorVersion = 1;
    board.minorVersion = 20;
    board.versionSuffix = 0;
    SupportRequest request = FilledRequest();
    // The CR LF is removed and not replaced, which gives "BootBcc:". Left in, it would end the
    // subject and turn the rest into a header line of its own.
    request[SupportField::Subject] = u"Boot\r\nBcc: everyone@example.org";
    request[SupportField::Email] = u"ada@example.org\r\nX: y";
    // Characters outside ASCII become one question mark apiece, so this name arrives as "Zo? ?".
    request[SupportField::Name] = u"Zoë 李";
    const SupportMail mail = ComposeSupportMail(request, &board, u"System Configuration:\nCPU");
    EXPECT_EQ(mail.subject, "$TX-1$ BootBcc: everyone@example.org");
    EXPECT_NE(mail.body.find("Email:ada@example.orgX: y\n"), std::string::npos);
    EXPECT_NE(mail.body.find("Name:Zo? ?\n"), std::string::npos);
    EXPECT_NE(mail.body.find("Model Name:TX-1\nBIOS Version:P1.20\n\nSystem Configuration:\nCPU\ntest\ntest\n"),
              std::string::npos)
        << "a zero suffix is left out and the text goes on";

    board.versionLetter = '\n';
    // As a byte this is 256 - 123 = 133, or 0x85, which lies above the ASCII range.
    board.versionSuffix = -123;
    const SupportMail odd = ComposeSupportMail(request, &board, u"System Configuration:\nCPU");
    EXPECT_NE(odd.body.find("\nBIOS Version:1.20\n\n"), std::string::npos)
        << "a letter or suffix that is no printable character is left out too";
    // The cast matters where char is signed: such bytes would be negative there and never reach
    // 0x80.
    EXPECT_TRUE(std::ranges::none_of(odd.body, [](char c) { return static_cast<u8>(c) >= 0x80; }));
}

TEST_F(SupportRequestTest, ContactDetailsFromTheVariableHoldNoControlCharacters)
{
    // The variable is the operating system's to write too: what it stored goes into the fields as typing could.
    RequestMailItemRecord stored{};
    StoreText(std::span(stored.email), u"ada@example.org\r\nRCPT TO:<x>");
    // The escape character goes, but the printable "[2J" behind it stays, so the name reads
    // "Ada[2J".
    StoreText(std::span(stored.name), u"Ada\x1b[2J");
    machine_.Nvram().Write(u"RequestMailItemData", BoardVariableGuid, VariableAttributes::StoredForAll,
                           BytesOf(stored));
    SupportRequest request = FilledRequest();
    RequestMailItemRecord read{};
    LoadRequestMailItems(request, read);
    EXPECT_EQ(request[SupportField::Email], u"ada@example.orgRCPT TO:<x>");
    EXPECT_EQ(request[SupportField::Name], u"Ada[2J");

    // Sends what was loaded, to show that the cleaned fields are what reach the sender and the
    // body.
    Send(request, u"Your request has been submitted");
    EXPECT_EQ(mail_.sender, u"ada@example.orgRCPT TO:<x>") << "the sender is one line, as typed";
    EXPECT_TRUE(mail_.body.starts_with("Name:Ada[2J\n")) << mail_.body;
}

TEST_F(SupportRequestTest, KeepsTheContactDetailsInTheirSlots)
{
    SupportRequest request = FilledRequest();
    // Longer than its slot on purpose: a slot has 64 bytes, which is 32 characters with the
    // terminator.
    request[SupportField::Name] = String(49, u'N');
    RequestMailItemRecord record{};
    // SaveRequestMailItems gets the record as well as the request, so a slot that no field fills
    // can be written back with the content it had.
    record.unused[0] = u'k';
    EXPECT_EQ(SaveRequestMailItems(request, record), EFI_SUCCESS);
    const auto stored = machine_.Nvram().Read(u"RequestMailItemData", BoardVariableGuid);
    ASSERT_TRUE(stored);
    // Six slots of 64 bytes.
    ASSERT_EQ(stored->size(), 384u);
    EXPECT_EQ(machine_.Nvram().AttributesOf(u"RequestMailItemData", BoardVariableGuid),
              VariableAttributes::StoredForAll);
    // Reads up to the first zero character, so a slot without a terminator would run on into the
    // next one and fail the comparison.
    const auto slot = [&](usize offset) {
        return std::u16string(reinterpret_cast<const char16_t*>(stored->data() + offset));
    };
    EXPECT_EQ(slot(0), u"ada@example.org");
    EXPECT_EQ(slot(64), u"k") << "the slot of another tool stays as read";
    EXPECT_EQ(slot(128), String(31, u'N')) << "31 characters and the terminator, nothing beyond the slot";
    EXPECT_EQ(slot(192), u"+44 20 7946 0000");
    EXPECT_EQ(slot(256), u"UK");
    EXPECT_EQ(slot(320), u"English-Europe");

    // Starts empty, so what it holds after loading came from the variable. The system, the subject
    // and the description belong to a single request and are not stored.
    SupportRequest next;
    RequestMailItemRecord read{};
    LoadRequestMailItems(next, read);
    EXPECT_EQ(next[SupportField::Email], u"ada@example.org");
    EXPECT_EQ(next[SupportField::Language], u"English-Europe");
    EXPECT_TRUE(next[SupportField::Os].empty() && next[SupportField::Subject].empty() && next.description.empty());
}

TEST(SupportAttachment, TakesAFileOfUpTo3000000Bytes)
{
    Machine machine({.display = false});
    hosted::FileTree& stick = machine.AddUsbStick(u"LOGS");
    // The two sizes stand on either side of the limit: 3000000 bytes still load, one more is
    // refused.
    stick.Write(u"\\EXACT.BIN", std::vector<u8>(3000000, 0xA5));
    stick.Write(u"\\LARGE.BIN", std::vector<u8>(3000001, 0x5A));
    stick.Write(u"\\EMPTY.TXT", {});
    machine.Attach();
    RecordedBoxes boxes;
    const auto volumes = HandlesWith<EfiSimpleFileSystemProtocol>();
    // The machine has no disk, so the stick is the one volume to be found.
    ASSERT_EQ(volumes.size(), 1u);
    const File root = *File::OpenVolume(volumes[0]);

    const auto exact = LoadAttachmentFile(*root.Open(u"\\EXACT.BIN"));
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->name, u"EXACT.BIN");
    EXPECT_EQ(exact->data.size(), 3000000u);
    // Checked before the large file is loaded, so the single box counted below belongs to that
    // file.
    EXPECT_TRUE(RecordedBoxes::shown.empty());

    EXPECT_EQ(LoadAttachmentFile(*root.Open(u"\\LARGE.BIN")).error(), EFI_BAD_BUFFER_SIZE);
    ASSERT_EQ(RecordedBoxes::shown.size(), 1u);
    EXPECT_NE(RecordedBoxes::shown[0].message.find(u" 3000001 "), std::u16string::npos)
        << "the size stands between the two texts";
    EXPECT_EQ(LoadAttachmentFile(*root.Open(u"\\EMPTY.TXT")).error(), EFI_END_OF_FILE)
        << "an empty file goes with none";
}
