// The Main tab: the system's overview, its language and its clock.
#include "board/FormTexts.h"
#include "board/forms/FormParts.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "core/support/Strings.h"
#include "platform/BoardInfo.h"
#include "platform/CpuInfo.h"
#include "platform/SpdData.h"

namespace {

// What the overview shows of a part whose service does not describe it; the board's services replace them at boot.
constexpr char16_t UnknownVersion[] = u"Unknown version";
constexpr char16_t UnknownProcessor[] = u"Unknown processor";
constexpr char16_t UnknownMemory[] = u"Unknown amount";
constexpr char16_t MemorySize[] = u"%d MB";

}  // namespace

namespace board_forms {

void WriteMain(IfrBuilder& ifr, SetupForms& setup)
{
    ifr.Form(BoardForm::Main, u"Main", [&] {
        ifr.Subtitle(u"System Overview");
        ifr.Text(u"BIOS Version", u"The version of the firmware on the flash chip.", UnknownVersion);
        ifr.Text(u"Processor", u"The processor in the socket.", UnknownProcessor);
        ifr.Text(u"Total Memory", u"The memory that the firmware found.", UnknownMemory);
        setup.Text(u"Asset Tag", u"Your own label for this machine, which inventory tools read.",
                   SETUP_OFFSET(assetTag), 15);
        // The value is the language's place in the setup's language list; the engine stores its code. The engine
        // builds the options from that list: the ones written here are what a browser without the list shows.
        EntryList(ifr, LanguageListQuestion, LanguageListStore, [&] {
            ifr.OneOf({.prompt = u"System Language",
                       .help = u"Chooses the language of the setup screens.",
                       .id = SystemLanguageQuestion,
                       .varStore = LanguageStore},
                      IfrNumericSize::Size2, [&] {
                          constexpr const char16_t* languages[] = {u"English", u"Español", u"Deutsch",  u"Русский",
                                                                   u"한국어",  u"日本語",  u"简体中文", u"繁體中文"};
                          for (u16 index = 0; index < std::size(languages); ++index)
                              ifr.Option(IfrText(std::u16string_view(languages[index])), index,
                                         index == 0 ? IfrOptionFlags::Default : IfrOptionFlags::None);
                      });
        });
        ifr.Date(
            {.prompt = u"System Date", .help = u"Sets the date of the real-time clock.", .id = SystemDateQuestion});
        ifr.Time(
            {.prompt = u"System Time", .help = u"Sets the time of the real-time clock.", .id = SystemTimeQuestion});
    });
}

void ShowMachineOnMain(IfrBuilder& ifr, HiiHandle forms)
{
    // Under the ids that the forms gave the placeholders when they were written.
    const auto replace = [&](IfrText placeholder, auto textIn) {
        const StringId id = ifr.Intern(placeholder);
        for (const std::string_view language : BoardFormLanguages)
            StoreHiiString(forms, id, language, textIn(language));
    };
    if (const auto* board = FindProtocol<BoardInfoProtocol>(); board && board->versionText)
        replace(UnknownVersion, [&](std::string_view) { return AsciiToUnicode(board->versionText); });
    if (auto* cpu = FindProtocol<CpuInfoProtocol>()) {
        CpuInfoRecord* record = nullptr;
        if (Succeeded(cpu->GetInfo(cpu, 0, &record)) && record && record->brandString && *record->brandString)
            replace(UnknownProcessor, [&](std::string_view) { return AsciiToUnicode(record->brandString); });
    }
    if (const auto* memory = FindProtocol<SpdDataProtocol>()) {
        u32 totalMiB = 0;
        for (const u16 size : memory->moduleSizes)
            totalMiB += size;
        replace(UnknownMemory, [&](std::string_view language) {
            const StringView translated = TranslateBoardText(MemorySize, language);
            return FormatString(translated.empty() ? StringView(MemorySize) : translated, totalMiB);
        });
    }
}

}  // namespace board_forms
