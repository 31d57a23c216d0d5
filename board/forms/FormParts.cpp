// The lists that the engine fills, and the questions that stand on two pages.
#include "board/forms/FormParts.h"

namespace board_forms {

void EntryList(IfrBuilder& ifr, QuestionId count, u16 countStore, IfrBody control)
{
    ifr.SuppressIf([&] { ifr.True(); },
                   [&] {
                       ifr.Numeric({.prompt = u"Entries",
                                    .help = u"How many entries the list shows.",
                                    .id = count,
                                    .varStore = countStore},
                                   IfrNumericSize::Size2, {.minimum = 0, .maximum = 0xFFFF, .step = 1});
                   });
    ifr.SuppressIf([&] { ifr.EqIdVal(count, ListTemplate); }, control);
}

void PlaceList(IfrBuilder& ifr, StoredQuestion count, StoredQuestion place, std::u16string_view noun, IfrText help)
{
    const std::u16string prompt = std::u16string(noun) + u" #%d";
    EntryList(ifr, count.id, count.store, [&] {
        ifr.OneOf({.prompt = IfrText(prompt), .help = help, .id = place.id, .varStore = place.store},
                  IfrNumericSize::Size2, [&] { ifr.Option(IfrText(noun), 0); });
    });
}

void LinkList(IfrBuilder& ifr, QuestionId count, u16 countStore, const IfrQuestion& link, FormId form)
{
    EntryList(ifr, count, countStore, [&] { ifr.Ref(link, form); });
}

void WriteSpreadSpectrum(SetupForms& setup)
{
    setup.OneOf(u"Spread Spectrum", u"Spreads the clock's frequency to lower its emissions.",
                SETUP_OFFSET(spreadSpectrum),
                {{u"Auto", 0}, {u"0.25%", 1}, {u"0.5%", 3}, {u"1.0%", 4}, {u"Disabled", 5}});
}

void WriteMemoryProfile(SetupForms& setup)
{
    setup.OneOf(u"Extreme Memory Profile", u"Runs the memory at a profile that its modules describe.",
                SETUP_OFFSET(xmpProfile), {{u"Auto", 0}, {u"Profile 1", 1}, {u"Profile 2", 2}});
}

void WriteMemoryGearDown(SetupForms& setup)
{
    setup.Switch(u"Memory Gear Down", u"Lets the memory controller run at half the command rate.",
                 SETUP_OFFSET(memoryGearDown));
}

void WriteHyperThreading(SetupForms& setup)
{
    setup.Switch(u"Hyper-Threading", u"Runs two threads on each core.", SETUP_OFFSET(hyperThreading));
}

void WriteVirtualization(SetupForms& setup)
{
    setup.Switch(u"Virtualization", u"Offers the processor's virtualization to a hypervisor.",
                 SETUP_OFFSET(virtualization));
}

void WriteFullScreenLogo(SetupForms& setup)
{
    setup.Switch(u"Full Screen Logo", u"Shows the logo rather than the POST messages.", SETUP_OFFSET(logo));
}

QuestionId WriteCpuEzOverclock(SetupForms& setup)
{
    return setup.Switch(u"CPU EZ Overclock", u"Raises the processor's clock by a tested step.",
                        SETUP_OFFSET(cpuEzOverclock));
}

void WriteFastBoot(SetupForms& setup)
{
    setup.Switch(u"Fast Boot", u"Skips the devices that the boot does not need.", SETUP_OFFSET(fastBoot));
}

}  // namespace board_forms
