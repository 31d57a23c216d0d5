// The Main tab: the system's overview, its language and its clock.
#include "board/forms/FormParts.h"

namespace board_forms {

void WriteMain(IfrBuilder& ifr, SetupForms& setup)
{
    ifr.Form(BoardForm::Main, u"Main", [&] {
        ifr.Subtitle(u"System Overview");
        ifr.Text(u"BIOS Version", u"The version of the firmware on the flash chip.", u"TVX-B760 1.04");
        ifr.Text(u"Processor", u"The processor in the socket.", u"Detected at boot");
        ifr.Text(u"Total Memory", u"The memory that the firmware found.", u"Detected at boot");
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

}  // namespace board_forms
