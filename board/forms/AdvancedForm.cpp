// The Advanced tab and its pages: the processor, the onboard devices, storage and driver health.
#include "board/forms/FormParts.h"

namespace board_forms {

namespace AdvancedForm {
// These numbers join the links to their pages: a Ref carries one, and the Form with the same
// number is where it leads. Each must be unique in the form set.
constexpr FormId Cpu = 10300;
constexpr FormId Devices = 10301;
constexpr FormId Storage = 10302;
constexpr FormId DriverHealth = 10303;
constexpr FormId HealthControllers = 10304;
}  // namespace AdvancedForm

// Writes only the tab itself. Its links name pages that WriteAdvancedPages adds later, so both
// must write into the same form set or the links lead nowhere.
void WriteAdvanced(IfrBuilder& ifr, SetupForms& setup)
{
    using namespace AdvancedForm;
    ifr.Form(BoardForm::Advanced, u"Advanced", [&] {
        ifr.Ref({.prompt = u"CPU Configuration", .help = u"The processor's features."}, Cpu);
        ifr.Ref({.prompt = u"Onboard Devices", .help = u"The devices on the board."}, Devices);
        ifr.Ref({.prompt = u"Storage Configuration", .help = u"The SATA and NVMe controllers."}, Storage);
        // The offset, not the label, ties a question to its setting: texts can change freely, but
        // another field here changes what the question edits.
        setup.Switch(u"CSM Support", u"Starts legacy option ROMs and boots legacy operating systems.",
                     SETUP_OFFSET(csm));
        setup.Switch(u"High-Resolution Console", u"Shows the text console at 1920 pixels wide.",
                     SETUP_OFFSET(highResolutionConsole));
        setup.Switch(u"Above 4G Decoding", u"Maps device memory above 4 GB.", SETUP_OFFSET(aboveFourGDecoding));
        ifr.Ref({.prompt = u"Driver Health", .help = u"The state of the drivers that report it, and their repair."},
                DriverHealth);
        // One entry for each form set of another driver: a network card, a RAID controller, Secure Boot.
        ifr.Subtitle(u"Device Configuration");
        // The closing 0 names no page of this form set, unlike the driver list below, which passes
        // HealthControllers.
        LinkList(ifr, DynamicPagesQuestion, DynamicPagesStore,
                 {.prompt = u"Device Settings",
                  .help = u"The settings that a device's driver offers.",
                  .id = DriverFormSetQuestion},
                 0);
    });
}

// The pages behind the Advanced tab, which come after the tabs, so that these keep their page indexes.
void WriteAdvancedPages(IfrBuilder& ifr, SetupForms& setup)
{
    using namespace AdvancedForm;
    ifr.Form(Cpu, u"CPU Configuration", [&] {
        WriteHyperThreading(setup);
        // The condition below tests this question by its id, so the switch has to be written
        // first.
        const QuestionId turbo =
            setup.Switch(u"Turbo Boost", u"Lets the cores run faster while they can.", SETUP_OFFSET(turboBoost));
        // A true condition hides the question: with Turbo Boost at 0, C-States disappears, and at
        // 1 it shows. Nothing here resets cpuCStates when it is hidden.
        ifr.SuppressIf([&] { ifr.EqIdVal(turbo, 0); },
                       [&] { setup.Switch(u"C-States", u"Lets idle cores sleep.", SETUP_OFFSET(cpuCStates)); });
        WriteVirtualization(setup);
    });
    ifr.Form(Devices, u"Onboard Devices", [&] {
        setup.Switch(u"Onboard Audio", u"The board's sound controller.", SETUP_OFFSET(onboardAudio));
        const QuestionId lan =
            setup.Switch(u"Onboard LAN", u"The board's network controller.", SETUP_OFFSET(onboardLan));
        // Grayed out rather than suppressed: with the network controller at 0, Wake on LAN stays
        // visible but can't be changed.
        ifr.GrayoutIf([&] { ifr.EqIdVal(lan, 0); },
                      [&] {
                          setup.Checkbox(u"Wake on LAN", u"Lets a packet from the network switch the machine on.",
                                         SETUP_OFFSET(wakeOnLan));
                      });
        // Shown as a switch rather than a box.
        setup.Checkbox(u"Onboard LED Lighting", u"The lights on the board and its headers.", SETUP_OFFSET(ledLighting),
                       [&] { ifr.CheckboxVariant(); });
        setup.Switch(u"Legacy USB Support", u"Lets programs without USB drivers use USB keyboards.",
                     SETUP_OFFSET(usbLegacy));
        setup.Switch(u"Serial Port", u"The serial port on the rear panel.", SETUP_OFFSET(serialPort));
        // The number beside each label is the value of the setting, so Gen 2 is kept as 2.
        // Renumbering the options would give a saved setting another meaning.
        setup.OneOf(u"PCIe Link Speed", u"The fastest generation that the slots negotiate.",
                    SETUP_OFFSET(pcieLinkSpeed), {{u"Auto", 0}, {u"Gen 1", 1}, {u"Gen 2", 2}, {u"Gen 3", 3}});
        setup.OneOf(u"Primary Display", u"The display that the firmware starts on.", SETUP_OFFSET(primaryDisplay),
                    {{u"Auto", 0}, {u"Onboard", 1}, {u"PCIe", 2}});
    });
    ifr.Form(Storage, u"Storage Configuration", [&] {
        const QuestionId mode = setup.OneOf(u"SATA Mode", u"How the SATA controller presents its disks.",
                                            SETUP_OFFSET(sataMode), {{u"AHCI", 0}, {u"RAID", 1}});
        // The 0 is the AHCI value from the list above and must change along with it. In AHCI mode
        // both RAID questions are hidden; choosing RAID, 1, shows them.
        ifr.SuppressIf([&] { ifr.EqIdVal(mode, 0); },
                       [&] {
                           setup.Switch(u"RAID Option ROM", u"Starts the RAID firmware of the SATA controller.",
                                        SETUP_OFFSET(raidOptionRom));
                           setup.Switch(u"NVMe RAID", u"Puts NVMe disks into RAID volumes.", SETUP_OFFSET(nvmeRaid));
                       });
        // Stands outside the condition, so it is offered in AHCI mode too.
        setup.Switch(u"Rapid Storage", u"Keeps the storage settings across a firmware update.",
                     SETUP_OFFSET(rstEnable));
    });
    // The drivers that report their health, each leading to its controllers.
    ifr.Form(DriverHealth, u"Driver Health", [&] {
        ifr.Subtitle(u"Drivers");
        // Every driver's entry leads to the same controllers page, which no link on the Advanced
        // tab reaches directly.
        LinkList(ifr, HealthDriverCountQuestion, HealthDriverCountStore,
                 {.prompt = u"Driver",
                  .help = u"Shows the controllers of this driver and their state.",
                  .id = HealthDriverQuestion},
                 HealthControllers);
    });
    ifr.Form(HealthControllers, u"Controllers", [&] {
        ifr.Subtitle(u"Controllers of the driver");
        // This list has its own count question and store, apart from those of the driver list, so
        // the two can differ in length. Its entries name no further page here, hence the 0.
        LinkList(ifr, HealthControllerCountQuestion, HealthControllerCountStore,
                 {.prompt = u"Controller",
                  .help = u"Does what the controller's state asks for: a repair, its settings or a restart.",
                  .id = HealthControllerQuestion},
                 0);
    });
}

}  // namespace board_forms
