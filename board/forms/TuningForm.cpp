// The Tuning tab: overclocking and the memory's profiles.
#include "board/forms/FormParts.h"

namespace board_forms {

// Writes the Tuning page in two groups, overclocking and memory. Rows that also appear among the
// favourites come from shared writers, while the base clock goes through `setup` directly. The
// optimized settings checkbox and the two hidden chipset questions bypass `setup`, because they
// need fixed ids, a callback or another store.
void WriteTuning(IfrBuilder& ifr, SetupForms& setup)
{
    ifr.Form(BoardForm::Tuning, u"Tuning", [&] {
        ifr.Subtitle(u"Overclocking");
        const QuestionId ezOverclock = WriteCpuEzOverclock(setup);
        // Locks only the base clock while the easy overclock is 1; spread spectrum lies outside
        // this scope and stays open.
        ifr.GrayoutIf([&] { ifr.EqIdVal(ezOverclock, 1); },
                      [&] {
                          setup.Number(u"Base Clock (x100 kHz)",
                                       u"The base clock of the processor; 0 keeps the default.",
                                       SETUP_OFFSET(baseClock), IfrNumericSize::Size2,
                                       {.minimum = 0, .maximum = 1500, .step = 1}, [&] {
                                           // Below 80 MHz the processor does not start.
                                           ifr.InconsistentIf(u"The base clock is 0 or from 800 to 1500.", [&] {
                                               // Operands come before their operator. This leaves
                                               // whether the value differs from 0: true for 500,
                                               // false for 0.
                                               ifr.This().Uint16(0).Op(IfrOpcode::Equal).Not();
                                               // Adds whether the value is below 800 and joins the
                                               // two; a true result refuses the value. 500 gives
                                               // true and true and is refused, 0 gives false and
                                               // true and passes, 800 gives true and false and
                                               // passes. The question's own maximum stops values
                                               // above 1500.
                                               ifr.This().Uint16(800).Op(IfrOpcode::LessThan).And();
                                           });
                                       });
                      });
        WriteSpreadSpectrum(setup);
        // The overclocking driver's tested settings, which the easy mode's CPU EZ OC switch asks for.
        ifr.Checkbox({.prompt = u"Load Optimized CPU OC Setting",
                      .help = u"Loads the overclocking settings that this board was tested with.",
                      .id = LoadOptimizedOcQuestion,
                      .varStore = SetupStore,
                      .offset = static_cast<u16>(SETUP_OFFSET(optimizedOcRequest)),
                      .flags = IfrQuestionFlags::Callback},
                     IfrCheckboxFlags::None);
        ifr.Subtitle(u"Memory");
        // The chipset's records take part in the forms through questions that nobody sees.
        ifr.SuppressIf(
            [&] { ifr.True(); },
            [&] {
                // The range spans all 16 bits, so no value found in the record falls outside it.
                ifr.Numeric({.prompt = u"XMP Profiles",
                             .help = u"The extended profiles that the modules describe.",
                             .id = XmpProfilesQuestion,
                             .varStore = PlatformDataStore,
                             .offset = offsetof(PlatformData, xmpProfile1)},
                            IfrNumericSize::Size2, {.minimum = 0, .maximum = 0xFFFF, .step = 1}, IfrDisplayUintDecimal);
                // Covers just the first of the four bytes of PlatformConfig.
                ifr.Numeric({.prompt = u"Platform Configuration",
                             .help = u"The storage controllers' configuration.",
                             .id = PlatformConfigQuestion,
                             .varStore = PlatformConfigStore,
                             .offset = 0},
                            IfrNumericSize::Size1, {.minimum = 0, .maximum = 0xFF, .step = 1}, IfrDisplayUintDecimal);
            });
        WriteMemoryProfile(setup);
        WriteMemoryGearDown(setup);
    });
}

}  // namespace board_forms
