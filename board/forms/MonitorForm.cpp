// The Monitor tab: the fans and the case's warnings.
#include "board/forms/FormParts.h"

namespace board_forms {

// Writes the Monitor page from top to bottom: the start temperature, a profile question for each
// fan header, a button that sets the fans together, and the two warnings. Questions made through
// `setup` take running ids, so their order here decides the ids that they and later setup
// questions get.
void WriteMonitor(IfrBuilder& ifr, SetupForms& setup)
{
    ifr.Form(BoardForm::Monitor, u"Monitor", [&] {
        setup.Number(u"Reference Temperature", u"The temperature that the fans start at; 0 for automatic.",
                     SETUP_OFFSET(referenceTemperature), IfrNumericSize::Size1,
                     {.minimum = 0, .maximum = 90, .step = 1});
        constexpr const char16_t* fanNames[FanHeaderCount] = {u"CPU Fan",       u"Pump Fan",      u"Chassis Fan 1",
                                                              u"Chassis Fan 2", u"Chassis Fan 3", u"Chassis Fan 4"};
        // Must stay equal to the value of the Silent choice below, since it becomes each fan's
        // default in the quiet store that the button applies.
        constexpr u8 SilentFan = 1;
        for (usize fan = 0; fan < FanHeaderCount; ++fan) {
            // Each fan has its own FanSettings record and the question edits its first byte:
            // Chassis Fan 1 has index 2, so its byte lies two records past the start of the array.
            setup.OneOf(IfrText(std::u16string_view(fanNames[fan])), u"How the fan follows the temperature.",
                        SETUP_OFFSET(fans) + fan * sizeof(FanSettings),
                        {{u"Customize", 0}, {u"Silent", 1}, {u"Standard", 2}, {u"Performance", 3}, {u"Full Speed", 4}},
                        [&] { ifr.Default(SilentFan, QuietFansStore); });
        }
        ifr.ResetButton(u"Quiet Fans", u"Sets every fan to the silent profile; save to keep it.", QuietFansStore);
        setup.Switch(u"Fan Failure Warning", u"Warns at POST when a fan has stopped.", SETUP_OFFSET(fanFailWarning));
        const QuestionId caseOpen = setup.Switch(u"Case Open Warning", u"Warns at POST when the case was opened.",
                                                 SETUP_OFFSET(caseOpenWarning));
        // Hides the action while the warning is 0; the switch has to be written first, because it
        // returns the id tested here.
        ifr.SuppressIf([&] { ifr.EqIdVal(caseOpen, 0); },
                       [&] {
                           ifr.Action({.prompt = u"Clear Case Open Record",
                                       .help = u"Forgets that the case was opened, once it is closed again.",
                                       .id = ClearCaseOpenQuestion,
                                       .flags = IfrQuestionFlags::Callback});
                       });
    });
}

}  // namespace board_forms
