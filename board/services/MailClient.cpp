#include "board/services/MailClient.h"

#include <algorithm>
#include <memory>

#include "BuildSettings.h"
#include "board/DebugLog.h"
#include "board/services/TcpConnection.h"
#include "core/support/Protocols.h"
#include "update/internet/UpdateAddress.h"

namespace {

constexpr u16 SmtpPort = 25;
constexpr u32 MailServer = ParseIpv4Address(BuildSettings::MailServerAddress);
static_assert(MailServer != 0, "The mail server's address is a dotted IPv4 address");
constexpr std::string_view Boundary = "torvex-support-part";
constexpr usize MaxReplyLength = 4096;

struct MailContext {
    std::string sender;
    TcpConnection tcp;
};

// An address for the envelope: no spaces, controls or angle brackets, which would change the command it stands in.
bool IsPlainAddress(std::string_view address)
{
    return !address.empty() && std::ranges::none_of(address, [](char c) {
        return static_cast<u8>(c) <= 0x20 || static_cast<u8>(c) >= 0x7F || c == '<' || c == '>';
    });
}

std::string WithoutControls(std::string_view text)
{
    std::string clean;
    for (const char c : text) {
        if (static_cast<u8>(c) >= 0x20 && c != 0x7F)
            clean += c;
    }
    return clean;
}

void AppendBase64(std::string& out, Bytes data)
{
    constexpr std::string_view Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    usize column = 0;
    for (usize i = 0; i < data.size(); i += 3) {
        const u32 chunk = u32{data[i]} << 16 | (i + 1 < data.size() ? u32{data[i + 1]} << 8 : 0) |
                          (i + 2 < data.size() ? u32{data[i + 2]} : 0);
        out += Digits[(chunk >> 18) & 63];
        out += Digits[(chunk >> 12) & 63];
        out += i + 1 < data.size() ? Digits[(chunk >> 6) & 63] : '=';
        out += i + 2 < data.size() ? Digits[chunk & 63] : '=';
        if ((column += 4) == 76) {
            out += "\r\n";
            column = 0;
        }
    }
    if (column != 0)
        out += "\r\n";
}

// Every line ends in CR LF, and a line that begins with a dot gets another, so that none ends the message early.
void AppendText(std::string& out, std::string_view text)
{
    bool lineStart = true;
    for (usize i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r')
            continue;
        if (c == '\n') {
            out += "\r\n";
            lineStart = true;
            continue;
        }
        if (lineStart && c == '.')
            out += '.';
        out += c;
        lineStart = false;
    }
    if (!lineStart)
        out += "\r\n";
}

// The reply's code once its last line came; the text of a reply must fit the buffer.
Result<u32> ReadReply(TcpConnection& tcp)
{
    std::string reply;
    std::array<u8, 512> piece{};
    while (reply.size() < MaxReplyLength) {
        // A reply's last line has a space after its code.
        for (usize line = 0; line < reply.size();) {
            const usize end = reply.find("\r\n", line);
            if (end == std::string::npos)
                break;
            if (end - line >= 4 && reply[line + 3] == ' ')
                return static_cast<u32>((reply[line] - '0') * 100 + (reply[line + 1] - '0') * 10 +
                                        (reply[line + 2] - '0'));
            line = end + 2;
        }
        const usize got = TRY(tcp.Receive(piece));
        reply.append(reinterpret_cast<const char*>(piece.data()), got);
    }
    return Error(EFI_PROTOCOL_ERROR);
}

EFI_STATUS Command(TcpConnection& tcp, std::string_view line, u32 expected)
{
    TRY(tcp.Send(std::span(reinterpret_cast<const u8*>(line.data()), line.size())));
    const u32 code = TRY(ReadReply(tcp));
    if (code != expected) {
        BoardLog("mail: the server answered %d to %a", code, WithoutControls(line.substr(0, 10)));
        return EFI_PROTOCOL_ERROR;
    }
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Open(void** context, const char16_t* sender)
{
    if (!context || !sender)
        return EFI_INVALID_PARAMETER;
    auto opened = std::unique_ptr<MailContext>(new (std::nothrow) MailContext());
    if (!opened)
        return EFI_OUT_OF_RESOURCES;
    opened->sender = UnicodeToAscii(sender);
    TRY(opened->tcp.Open());
    *context = opened.release();
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Close(void* context, MailClientProtocol*)
{
    delete static_cast<MailContext*>(context);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Connect(void* context)
{
    if (!context)
        return EFI_INVALID_PARAMETER;
    TcpConnection& tcp = static_cast<MailContext*>(context)->tcp;
    const EFI_STATUS connected = tcp.Connect(MailServer, SmtpPort);
    BoardLog("mail: connect to the mail server: %r", connected);
    TRY(connected);
    if (TRY(ReadReply(tcp)) != 220)
        return EFI_PROTOCOL_ERROR;
    return Command(tcp, FormatAsciiString("EHLO %a\r\n", BuildSettings::MailDomain), 250);
}

EFI_STATUS EFIAPI Disconnect(void* context, MailClientProtocol*)
{
    if (!context)
        return EFI_INVALID_PARAMETER;
    TcpConnection& tcp = static_cast<MailContext*>(context)->tcp;
    if (tcp.Connected())
        Command(tcp, "QUIT\r\n", 221);
    tcp.Disconnect();
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Send(void* context, const char* subject, const char* body, u16 attachmentCount,
                       const MailAttachment* attachments, MailProgressCallback progress, const char* recipient)
{
    if (!context || !subject || !body || !recipient || (attachmentCount != 0 && !attachments))
        return EFI_INVALID_PARAMETER;
    auto& mail = *static_cast<MailContext*>(context);
    const std::string message =
        ComposeMailMessage(mail.sender, recipient, subject, body, std::span(attachments, attachmentCount));
    if (message.empty())
        return EFI_INVALID_PARAMETER;
    const auto step = [&](u32 number) {
        if (progress)
            progress(number);
    };
    step(1);
    TRY(Command(mail.tcp, FormatAsciiString("MAIL FROM:<%a>\r\n", mail.sender), 250));
    step(2);
    TRY(Command(mail.tcp, FormatAsciiString("RCPT TO:<%a>\r\n", std::string_view(recipient)), 250));
    step(3);
    TRY(Command(mail.tcp, "DATA\r\n", 354));
    step(4);
    TRY(mail.tcp.Send(std::span(reinterpret_cast<const u8*>(message.data()), message.size())));
    step(5);
    TRY(Command(mail.tcp, ".\r\n", 250));
    step(6);
    BoardLog("mail: sent %d bytes to %a", message.size(), std::string_view(recipient));
    return EFI_SUCCESS;
}

constexpr MailClientProtocol Client{Open, Close, Connect, Disconnect, Send};

}  // namespace

std::string ComposeMailMessage(std::string_view sender, std::string_view recipient, std::string_view subject,
                               std::string_view body, std::span<const MailAttachment> attachments)
{
    if (!IsPlainAddress(sender) || !IsPlainAddress(recipient))
        return {};
    std::string message = FormatAsciiString(
        "From: <%a>\r\nTo: <%a>\r\nSubject: %a\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"%a\"\r\n\r\n--%a\r\n"
        "Content-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n\r\n",
        sender, recipient, WithoutControls(subject), Boundary, Boundary);
    AppendText(message, body);
    for (const MailAttachment& attachment : attachments) {
        // The name is the user's file's: quotes and controls would break out of the header.
        std::string name = WithoutControls(UnicodeToAscii(attachment.name ? attachment.name : u"attachment"));
        std::erase(name, '"');
        message += FormatAsciiString(
            "--%a\r\nContent-Type: application/octet-stream\r\n"
            "Content-Transfer-Encoding: base64\r\n"
            "Content-Disposition: attachment; filename=\"%a\"\r\n\r\n",
            Boundary, name);
        AppendBase64(message, Bytes(attachment.data, attachment.data ? attachment.size : 0));
    }
    message += FormatAsciiString("--%a--\r\n", Boundary);
    return message;
}

EFI_STATUS InstallMailClient()
{
    return InstallProtocolOnce(Client);
}
