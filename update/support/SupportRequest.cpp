#include "update/support/SupportRequest.h"

#include <algorithm>

#include "BuildSettings.h"
#include "PostServicesProtocol.h"
#include "ToolProtocols.h"
#include "core/forms/CallbackContext.h"
#include "core/setup/FormBrowser.h"
#include "core/support/File.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Languages.h"
#include "core/support/Protocols.h"
#include "strings/SupportRequest.h"
#include "ui/dialogs/MessageBox.h"
#include "update/flash/FlashScreens.h"

namespace {

struct Recipient {
    std::string_view name;
    std::string_view address;
};

// By the language that the user chose; "Other" leads to the country table.
constexpr std::array<StringId, 9> LanguageNames{
    Str::SupportLanguageChinese,       Str::SupportLanguageDutch,          Str::SupportLanguageGerman,
    Str::SupportLanguageEnglishEurope, Str::SupportLanguageEnglishAmerica, Str::SupportLanguageEnglishAsia,
    Str::SupportLanguageLatinAmerica,  Str::SupportLanguageBrasil,         Str::SupportLanguageOther,
};
constexpr usize OtherLanguage = 8;
constexpr std::array<Recipient, 8> LanguageRecipients{{
    {"Chinese", BuildSettings::SupportMailbox1},
    {"Dutch", BuildSettings::SupportMailbox2},
    {"German", BuildSettings::SupportMailbox3},
    {"English-Europe", BuildSettings::SupportMailbox1},
    {"English-America", BuildSettings::SupportMailbox4},
    {"English-Asia", BuildSettings::SupportMailbox1},
    {"Latin-America", BuildSettings::SupportMailbox4},
    {"Brasil", BuildSettings::SupportMailbox5},
}};
constexpr std::array<Recipient, 23> CountryRecipients{{
    {"GERMANY", BuildSettings::SupportMailbox3},     {"GERMAN", BuildSettings::SupportMailbox3},
    {"AUSTRIA", BuildSettings::SupportMailbox3},     {"LIECHTENSTEIN", BuildSettings::SupportMailbox3},
    {"PORTUGAL", BuildSettings::SupportMailbox2},    {"POLAND", BuildSettings::SupportMailbox2},
    {"NETHERLANDS", BuildSettings::SupportMailbox6}, {"BELGIUM", BuildSettings::SupportMailbox6},
    {"UK", BuildSettings::SupportMailbox6},          {"UNITED KINGDOM", BuildSettings::SupportMailbox6},
    {"FRANCE", BuildSettings::SupportMailbox6},      {"US", BuildSettings::SupportMailbox4},
    {"USA", BuildSettings::SupportMailbox4},         {"AMERICA", BuildSettings::SupportMailbox4},
    {"AMERICAN", BuildSettings::SupportMailbox4},    {"AUSTRALIA", BuildSettings::SupportMailbox1},
    {"SWEDEN", BuildSettings::SupportMailbox1},      {"SCOTLAND", BuildSettings::SupportMailbox1},
    {"ROMANIA", BuildSettings::SupportMailbox1},     {"GREECE", BuildSettings::SupportMailbox1},
    {"NEW ZEALAND", BuildSettings::SupportMailbox1}, {"INDIA", BuildSettings::SupportMailbox1},
    {"CHINA", BuildSettings::SupportMailbox7},
}};

// The typed text names the row when it is the start of the row's name, in any letter case.
bool NamesRow(StringView typed, std::string_view row)
{
    if (typed.empty() || typed.size() > row.size())
        return false;
    for (usize i = 0; i < typed.size(); ++i) {
        if (ToUpper(static_cast<char16_t>(typed[i] & 0xFF)) != ToUpper(static_cast<char16_t>(row[i])))
            return false;
    }
    return true;
}

// What the mail client can carry: ASCII, with '?' for every other character.
std::string MailText(StringView text, bool singleLine = false)
{
    std::string ascii;
    ascii.reserve(text.size());
    for (const char16_t c : text) {
        if (singleLine && (c < 0x20 || c == 0x7F))
            continue;
        ascii += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return ascii;
}

StringView FieldOf(const SupportRequest& request, SupportField field)
{
    return request[field];
}

void ShowBox(StringView title, StringView text)
{
    u8 answer = NoResult;
    const String shownTitle(title);
    const String shownText(text);
    if (auto* post = FindProtocol<PostServicesProtocol>())
        post->ShowPostMessageBox(shownTitle.c_str(), shownText.c_str(), static_cast<u8>(MessageBoxType::Ok), &answer);
    else
        ShowMessageBox(title, text, static_cast<u8>(MessageBoxType::Ok), &answer);
}

void ShowFormMessage(StringId message, std::string_view detail = {})
{
    const String title = LoadHiiString(Str::SupportFormTitle);
    const String text =
        detail.empty() ? LoadHiiString(message) : FormatString(u"%s (%a)", LoadHiiString(message), detail);
    u8 answer = NoResult;
    if (auto* post = FindProtocol<PostServicesProtocol>())
        post->ShowPostMessageBox(title.c_str(), text.c_str(), static_cast<u8>(MessageBoxType::Ok), &answer);
    else
        ShowMessageBox(title, text, static_cast<u8>(MessageBoxType::Ok), &answer);
}

// The mail client's steps move the progress box on.
void EFIAPI MailProgress(u32 step)
{
    SetProgressPercent(step * 6 + 20);
}

// The system browser's description of the board and its devices, or a line that says there is none.
String SystemConfigurationText()
{
    const auto* browser = FindProtocol<SystemBrowserToolProtocol>();
    char16_t* text = nullptr;
    if (browser && browser->GetSystemConfigurationText && browser->GetSystemConfigurationText(&text) && text) {
        String copy(text);
        FreePool(text);
        return copy;
    }
    return u"System Configuration: N/A\n";
}

// A slot's text as a field takes it: the variable can be written by anyone, but no field holds a control character
// that could not have been typed, which would go unseen into the mail's sender and lines.
String SlotText(const RequestMailItemRecord::Slot& slot)
{
    String text(FieldText(std::span<const char16_t>(slot)));
    std::erase_if(text, [](char16_t c) { return c < 0x20 || c == 0x7F; });
    return text;
}

void StoreSlot(RequestMailItemRecord::Slot& slot, StringView text)
{
    // 31 characters and the terminator.
    StoreText(std::span(slot), text);
}

}  // namespace

void LoadRequestMailItems(SupportRequest& request, RequestMailItemRecord& record)
{
    record = {};
    Result<Buffer> stored = Error(EFI_NOT_FOUND);
    {
        const DriverCallFlag open(DriverCalls().callbackAllowed);
        stored = ReadBrowserVariable(Nv::RequestMailItemData.guid, Nv::RequestMailItemData.name);
    }
    // Outside setup the browser holds no copy: the stored record is read whole.
    if (!stored)
        stored = ReadVariableAlloc(Nv::RequestMailItemData);
    if (!stored)
        return;
    std::memcpy(&record, stored->data(), std::min(stored->size(), sizeof(record)));
    request[SupportField::Name] = SlotText(record.name);
    request[SupportField::Phone] = SlotText(record.phone);
    request[SupportField::Country] = SlotText(record.country);
    request[SupportField::Email] = SlotText(record.email);
    request[SupportField::Language] = SlotText(record.language);
}

EFI_STATUS SaveRequestMailItems(const SupportRequest& request, RequestMailItemRecord& record)
{
    StoreSlot(record.email, request[SupportField::Email]);
    StoreSlot(record.name, request[SupportField::Name]);
    StoreSlot(record.phone, request[SupportField::Phone]);
    StoreSlot(record.country, request[SupportField::Country]);
    StoreSlot(record.language, request[SupportField::Language]);
    {
        const DriverCallFlag open(DriverCalls().callbackAllowed);
        WriteBrowserVariable(BytesOf(record), Nv::RequestMailItemData.guid, Nv::RequestMailItemData.name);
    }
    return WriteVariable(Nv::RequestMailItemData, record);
}

std::optional<StringId> CheckSupportRequest(const SupportRequest& request)
{
    if (std::ranges::any_of(request.fields, &String::empty) || request.description.empty())
        return Str::SupportFormFillAll;
    const StringView email = request[SupportField::Email];
    if (email.front() == u'@' || email.back() == u'@' || std::ranges::count(email, u'@') != 1)
        return Str::SupportFormBadEmail;
    return std::nullopt;
}

std::optional<usize> FindSupportLanguage(StringView text)
{
    if (text.empty())
        return std::nullopt;
    // A restored form has the name as it was shown, in the language of that time.
    const std::string languages = GetSupportedLanguages(OwnStrings()).value_or(std::string(EnglishLanguage));
    for (usize row = 0; row < LanguageNames.size(); ++row) {
        for (const std::string_view language : SplitLanguageCodes(languages)) {
            const auto name = FindHiiStringIn(OwnStrings(), LanguageNames[row], language);
            if (name && EqualsIgnoringCase(*name, text))
                return row;
        }
    }
    for (usize row = 0; row < LanguageRecipients.size(); ++row) {
        if (NamesRow(text, LanguageRecipients[row].name))
            return row;
    }
    return NamesRow(text, "Other") ? std::optional(OtherLanguage) : std::nullopt;
}

std::string_view FindSupportRecipient(const SupportRequest& request)
{
    if (const auto row = FindSupportLanguage(request[SupportField::Language]); row && *row != OtherLanguage)
        return LanguageRecipients[*row].address;
    for (const Recipient& country : CountryRecipients) {
        if (NamesRow(request[SupportField::Country], country.name))
            return country.address;
    }
    return BuildSettings::DefaultSupportMailbox;
}

SupportMail ComposeSupportMail(const SupportRequest& request, const BoardInfoProtocol* board, StringView systemText)
{
    const std::string model = board ? std::string(FieldText(std::span<const char>(board->modelName))) : "";
    SupportMail mail;
    mail.subject =
        "$" + MailText(AsciiToUnicode(model), true) + "$ " + MailText(FieldOf(request, SupportField::Subject), true);

    // A letter or suffix of 0, or one beyond printable ASCII, is no character of the mail: it is left out rather than
    // end or break the text.
    const auto printable = [](char c) { return c > 0x20 && c < 0x7F; };
    std::string version;
    if (board) {
        if (printable(board->versionLetter))
            version += board->versionLetter;
        version += FormatAsciiString("%d.%d", board->majorVersion, board->minorVersion);
        if (printable(static_cast<char>(board->versionSuffix)))
            version += static_cast<char>(board->versionSuffix);
    }
    constexpr std::array<std::pair<std::string_view, SupportField>, SupportFieldCount> labels{{
        {"Name:", SupportField::Name},
        {"Phone:", SupportField::Phone},
        {"Country:", SupportField::Country},
        {"Email:", SupportField::Email},
        {"Language:", SupportField::Language},
        {"OS:", SupportField::Os},
        {"Subject:", SupportField::Subject},
    }};
    std::string& body = mail.body;
    for (const auto& [label, field] : labels) {
        body += label;
        body += MailText(FieldOf(request, field), field == SupportField::Email || field == SupportField::Subject);
        body += '\n';
    }
    body += "Issue Item :" + MailText(request.issue) + "\nProblem Description:\n" + MailText(request.description) +
            "\n------------------------------\nModel Name:" + MailText(AsciiToUnicode(model)) +
            "\nBIOS Version:" + version + "\n\n" + MailText(systemText) + "\ntest\ntest\n";
    return mail;
}

Result<SupportAttachment> LoadAttachmentFile(const File& file)
{
    const DirectoryEntry info = TRY(file.Info());
    if (info.size > MaxAttachmentSize) {
        ShowBox(LoadHiiString(Str::SupportAttachTitle),
                FormatString(u"%s %ld %s\n", LoadHiiString(Str::SupportAttachTooLarge), info.size,
                             LoadHiiString(Str::SupportAttachBytes)));
        return Error(EFI_BAD_BUFFER_SIZE);
    }
    if (info.size == 0)
        return Error(EFI_END_OF_FILE);
    auto data = TRY(file.ReadAll());
    if (data.size() != info.size)
        return Error(EFI_DEVICE_ERROR);
    return SupportAttachment{info.name, std::move(data)};
}

EFI_STATUS SendSupportMail(SupportRequest& request)
{
    // Whatever happens, the attachment is dropped, so that the form shows none that would not go with the next try.
    struct DropAttachment {
        SupportRequest& request;
        ~DropAttachment() { request.attachment.reset(); }
    } drop{request};

    // The updates' progress box, which comes without a close button that nothing would answer.
    const String title = LoadHiiString(Str::SupportFormTitle);
    const String sending = LoadHiiString(Str::SupportFormSending);
    ShowProgressPopup(title.c_str(), sending.c_str(), std::to_underlying(ProgressKind::Message));
    auto* mail = FindProtocol<MailClientProtocol>();
    const auto* board = FindProtocol<BoardInfoProtocol>();
    SetProgressPercent(5);
    const String systemText = SystemConfigurationText();
    SetProgressPercent(10);

    void* context = nullptr;
    const String sender = request[SupportField::Email];
    EFI_STATUS status = mail ? mail->Open(&context, sender.c_str()) : EFI_NOT_FOUND;
    bool opened = Succeeded(status);
    if (opened) {
        SetProgressPercent(15);
        status = mail->Connect(context);
    }
    if (Failed(status)) {
        if (opened)
            mail->Close(context, mail);
        DestroyProgressPopup();
        ShowFormMessage(Str::SupportFormCannotConnect);
        return status;
    }
    SetProgressPercent(20);

    const SupportMail composed = ComposeSupportMail(request, board, systemText);
    SetProgressPercent(25);
    const std::string recipient(FindSupportRecipient(request));
    MailAttachment attachment{};
    if (request.attachment) {
        attachment.name = request.attachment->name.data();
        attachment.data = request.attachment->data.data();
        attachment.size = static_cast<u32>(request.attachment->data.size());
    }
    status = mail->Send(context, composed.subject.c_str(), composed.body.c_str(), request.attachment ? 1 : 0,
                        request.attachment ? &attachment : nullptr, MailProgress, recipient.c_str());
    mail->Disconnect(context, mail);
    mail->Close(context, mail);
    DestroyProgressPopup();
    if (Failed(status))
        ShowFormMessage(Str::SupportFormServerError, composed.subject);
    else
        ShowFormMessage(Str::SupportFormSubmitted);
    return status;
}
