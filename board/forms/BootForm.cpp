// The Boot tab and its pages: the timeout, the boot options' order and the override.
#include "board/forms/FormParts.h"

namespace board_forms {

namespace BootForm {
constexpr FormId DriverOrder = 10710;
constexpr FormId LegacyGroups = 10711;
constexpr FormId LegacyOrder = 10712;
}  // namespace BootForm

void WriteBoot(IfrBuilder& ifr, SetupForms& setup)
{
    ifr.Form(BoardForm::Boot, u"Boot", [&] {
        ifr.Numeric({.prompt = u"Boot Timeout",
                     .help = u"The seconds that POST waits for a key; 65535 waits for ever.",
                     .id = TimeoutQuestion,
                     .varStore = TimeoutStore,
                     .offset = 0},
                    IfrNumericSize::Size2, {.minimum = 0, .maximum = 65535, .step = 1}, IfrDisplayUintDecimal,
                    [&] { ifr.Default(5); });
        // Loading defaults takes this byte of the password record, never the passwords before it.
        ifr.Checkbox({.prompt = u"Quiet Boot",
                      .help = u"Shows the board's logo while POST waits, rather than its messages.",
                      .id = QuietBootQuestion,
                      .varStore = PasswordStore,
                      .offset = offsetof(PasswordRecord, quietBoot)},
                     IfrCheckboxFlags::Default);
        WriteFullScreenLogo(setup);
        WriteFastBoot(setup);
        setup.OneOf(u"Bootup NumLock State", u"The NumLock key's state at boot.", SETUP_OFFSET(bootUpNumLock),
                    {{u"Off", 0}, {u"On", 1}});
        setup.OneOf(u"Setup Start Page", u"The page that setup opens on.", SETUP_OFFSET(startPage),
                    {{u"Main", 0},
                     {u"Tuning", 1},
                     {u"Advanced", 2},
                     {u"Tools", 3},
                     {u"Monitor", 4},
                     {u"Boot", 5},
                     {u"Security", 6},
                     {u"Exit", 7},
                     {u"Favourites", 8},
                     {u"Last Page", 9}});
        setup.Switch(u"POST Messages Toggle", u"Lets F4 at POST switch the messages on and off.",
                     SETUP_OFFSET(postToggle));
        ifr.Subtitle(u"Boot Option Priorities");
        // A row for each boot option; the engine numbers the rows and offers the options and "Disabled".
        PlaceList(ifr, {BootCountQuestion, BootCountStore}, {BootPriorityQuestion, BootOrderStore}, u"Boot Option",
                  u"The boot option tried at this place of the order.");
        ifr.OrderedList({.prompt = u"Boot Order",
                         .help = u"The order in which the boot options are tried.",
                         .id = BootOrderQuestion,
                         .varStore = BootOrderStore,
                         .offset = 0},
                        MaxBootOptions, IfrValueType::Number16, 0, [&] {
                            for (u16 option = 0; option < 4; ++option)
                                ifr.Option(IfrText(u"Boot Option"), IfrValueType::Number16, option);
                        });
        ifr.Ref(
            {.prompt = u"Driver Option Priorities", .help = u"The order in which drivers are loaded before the boot."},
            BootForm::DriverOrder);
        ifr.Ref(
            {.prompt = u"Legacy Device Priorities", .help = u"The order of the devices of each legacy boot option."},
            BootForm::LegacyGroups);
        ifr.Subtitle(u"Boot Override");
        // An entry for each boot option, which boots it once.
        LinkList(ifr, BootOverrideCountQuestion, BootOverrideCountStore,
                 {.prompt = u"Boot Option", .help = u"Boots this device now, once.", .id = BootOverrideQuestion}, 0);
    });
}

// The pages behind the Boot tab.
void WriteBootPages(IfrBuilder& ifr)
{
    ifr.Form(BootForm::DriverOrder, u"Driver Option Priorities", [&] {
        PlaceList(ifr, {DriverCountQuestion, DriverCountStore}, {DriverPriorityQuestion, DriverOrderStore},
                  u"Driver Option", u"The driver loaded at this place of the order.");
    });
    // An entry for each legacy boot option: its devices are ordered on a page of their own.
    ifr.Form(BootForm::LegacyGroups, u"Legacy Device Priorities", [&] {
        LinkList(ifr, LegacyGroupCountQuestion, LegacyGroupCountStore,
                 {.prompt = u"Legacy Devices", .help = u"Orders the devices of this kind.", .id = LegacyGroupQuestion},
                 BootForm::LegacyOrder);
    });
    ifr.Form(BootForm::LegacyOrder, u"Device Priorities", [&] {
        PlaceList(ifr, {LegacyDeviceCountQuestion, LegacyDeviceCountStore}, {LegacyPriorityQuestion, LegacyOrderStore},
                  u"Device", u"The device tried at this place of the order.");
    });
}

}  // namespace board_forms
