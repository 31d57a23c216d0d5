// The Tools tab: the updates, the board's tools, the boot picker, wake-up and power.
#include "board/forms/FormParts.h"
#include "platform/BootDeviceListHost.h"

namespace board_forms {

// Writes the Tools page as groups of rows under subtitles. The actions store no value: each has a
// fixed id and the callback flag, by which the engine reports the choice to the driver. The
// switches and numbers go through `setup`, which gives them running ids and defaults. Conditions
// that hide, grey or refuse something name those ids, so an id has to be known before the
// condition that tests it is written.
void WriteTools(IfrBuilder& ifr, SetupForms& setup)
{
    ifr.Form(BoardForm::Tools, u"Tools", [&] {
        ifr.Subtitle(u"Firmware Update");
        ifr.Action({.prompt = u"Skelv Flash",
                    .help = u"Looks for newer firmware on the internet and installs it.",
                    .id = InternetUpdateQuestion,
                    .flags = IfrQuestionFlags::Callback});
        ifr.Action({.prompt = u"Dovra Flash",
                    .help = u"Updates the firmware from an image file on a disk.",
                    .id = DiskUpdateQuestion,
                    .flags = IfrQuestionFlags::Callback});
        // The board's tools, each started through the protocol that the setup driver gives it; other drivers
        // start them the same way.
        ifr.Subtitle(u"Board Tools");
        // Every tool has the same flags and no store, so the id is what tells one tool's callback
        // from another's; each call needs an id of its own.
        const auto tool = [&](const char16_t* prompt, const char16_t* help, QuestionId id) {
            ifr.Action({.prompt = IfrText(std::u16string_view(prompt)),
                        .help = IfrText(std::u16string_view(help)),
                        .id = id,
                        .flags = IfrQuestionFlags::Callback});
        };
        tool(u"DRAM Tweaker", u"Picks the memory timings from the timing sets that the modules offer.",
             DramTweakerQuestion);
        tool(u"FAN-Vorda Tuning", u"Sets how each fan follows the temperature, and its curve.", FanTuningQuestion);
        tool(u"System Browser", u"Shows the board; point at a part to read what is attached there.",
             SystemBrowserQuestion);
        tool(u"Save User Profile", u"Keeps the current settings as user profile 1 in NVRAM.", SaveProfileQuestion);
        tool(u"Load User Profile", u"Restores the settings of user profile 1; save to keep them.", LoadProfileQuestion);
        tool(u"Save Profile to Disk", u"Writes the current settings to a profile file on a disk.",
             SaveProfileFileQuestion);
        tool(u"Load Profile from Disk", u"Restores the settings of a profile file of this board.",
             LoadProfileFileQuestion);
        tool(u"Copy Driver", u"Copies the support disc's storage driver to a USB disk.", CopyDriverQuestion);
        // After the tools, so that their rows keep their places.
        ifr.Action(
            {.prompt = u"UEFI Norvo Service",
             .help = u"Sends a request to the board maker's technical support, with a description of the system.",
             .id = SupportRequestQuestion,
             .flags = IfrQuestionFlags::Callback});
        ifr.Subtitle(u"Boot Picker");
        const QuestionId picker = setup.Switch(u"Boot Device Picker", u"Offers the favourite boot devices at POST.",
                                               SETUP_OFFSET(bootPicker));
        // With the picker at 0 both inner rows vanish. With the picker at 1 and the countdown at
        // 0, the seconds stay visible but cannot be changed.
        ifr.SuppressIf([&] { ifr.EqIdVal(picker, 0); },
                       [&] {
                           const QuestionId countdown =
                               setup.Switch(u"Picker Countdown", u"Boots the chosen device when the time is up.",
                                            SETUP_OFFSET(bootPickerCountdown));
                           ifr.GrayoutIf([&] { ifr.EqIdVal(countdown, 0); },
                                         [&] {
                                             setup.Number(u"Picker Seconds", u"How long the picker waits.",
                                                          SETUP_OFFSET(bootPickerSeconds), IfrNumericSize::Size1,
                                                          {.minimum = 1, .maximum = 30, .step = 1});
                                         });
                       });
        ifr.Subtitle(u"Favourite Boot Devices");
        // The position in this array is the slot number, so the names have to stay in slot order.
        // A missing name would leave a null pointer, which the string view below must not be
        // given.
        constexpr const char16_t* slotNames[FavoriteSlotCount] = {u"Favourite 1", u"Favourite 2", u"Favourite 3",
                                                                  u"Favourite 4", u"Favourite 5", u"Favourite 6",
                                                                  u"Favourite 7", u"Favourite 8"};
        // The slots take consecutive ids: slot 0 gets 0x2040 and slot 7 gets 0x2047, so
        // subtracting the first id gives the slot back. No other question may use an id within
        // this run.
        for (u8 slot = 0; slot < FavoriteSlotCount; ++slot)
            ifr.Action({.prompt = IfrText(std::u16string_view(slotNames[slot])),
                        .help = u"Chooses the device of this slot and its name, or edits it.",
                        .id = static_cast<QuestionId>(FirstFavoriteSlotQuestion + slot),
                        .flags = IfrQuestionFlags::Callback});
        ifr.Subtitle(u"Wake-Up");
        // The alarm's five questions are shown as one line, known by their prompts.
        const QuestionId alarm =
            setup.Switch(u"RTC Alarm Power On", u"Powers the machine on at a set time.", SETUP_OFFSET(rtcAlarmEnable));
        // Hides the four fields while the alarm is 0. The two leading spaces are part of each
        // prompt, so editing them changes the text by which the fields are known.
        ifr.SuppressIf(
            [&] { ifr.EqIdVal(alarm, 0); },
            [&] {
                // No month is asked for, so a day up to 31 is accepted whatever the current month
                // is.
                setup.Number(u"  RTC Alarm Date", u"The day of the month; 0 for every day.", SETUP_OFFSET(rtcAlarmDay),
                             IfrNumericSize::Size1, {.minimum = 0, .maximum = 31, .step = 1});
                setup.Number(u"  RTC Alarm Hour", u"The hour of the alarm.", SETUP_OFFSET(rtcAlarmHour),
                             IfrNumericSize::Size1, {.minimum = 0, .maximum = 23, .step = 1});
                setup.Number(u"  RTC Alarm Minute", u"The minute of the alarm.", SETUP_OFFSET(rtcAlarmMinute),
                             IfrNumericSize::Size1, {.minimum = 0, .maximum = 59, .step = 1});
                setup.Number(u"  RTC Alarm Second", u"The second of the alarm.", SETUP_OFFSET(rtcAlarmSecond),
                             IfrNumericSize::Size1, {.minimum = 0, .maximum = 59, .step = 1});
            });
        ifr.Subtitle(u"Power");
        // The check inside the switch has to name the switch itself, but Switch returns its id
        // only after that check has been written. The id is therefore read ahead: with 40 setup
        // questions written so far, this gives 0x1028 and the Switch call then takes the same id.
        // Another setup question placed between the two lines would take that id instead, and the
        // check would test the wrong question.
        const QuestionId deepSleepQuestion = setup.NextId();
        setup.Switch(u"Deep Sleep", u"Cuts the standby power while the machine is off.", SETUP_OFFSET(deepSleep), [&] {
            // Both comparisons leave a result and And joins them, so only Deep Sleep at 1 together
            // with the alarm at 1 is refused. The test runs when the form is submitted, not when a
            // value changes, so it catches the pair whichever of the two was turned on last.
            ifr.NoSubmitIf(u"Deep Sleep cuts the power that the RTC alarm needs: turn one of them off.",
                           [&] { ifr.EqIdVal(deepSleepQuestion, 1).EqIdVal(alarm, 1).And(); });
        });
    });
}

}  // namespace board_forms
