// The Exit tab: the exit actions, each an entry that the engine runs.
#include "board/forms/FormParts.h"

namespace board_forms {

void WriteExit(IfrBuilder& ifr)
{
    struct ExitAction {
        const char16_t* prompt;
        const char16_t* help;
        u16 key;  // The engine's exit action that the entry runs.
    };
    constexpr ExitAction actions[] = {
        {u"Save Changes and Exit", u"Saves the changes and leaves setup.", 1},
        {u"Discard Changes and Exit", u"Leaves setup without saving.", 2},
        {u"Save Changes", u"Saves the changes and stays in setup.", 3},
        {u"Discard Changes", u"Gives every setting back its saved value.", 4},
        {u"Load UEFI Defaults", u"Gives every setting its default value.", 5},
        {u"Save as User Defaults", u"Keeps the current settings as your own defaults.", 6},
        {u"Restore User Defaults", u"Gives every setting the value of your own defaults.", 7},
    };
    ifr.Form(BoardForm::Exit, u"Exit", [&] {
        // The question that the entries' conditions test; it is never shown, and its variable's GUID makes each
        // entry the exit action of the value that it compares with.
        ifr.SuppressIf([&] { ifr.True(); },
                       [&] {
                           ifr.Numeric({.prompt = u"Exit Action",
                                        .help = u"The exit action chosen.",
                                        .id = ExitActionQuestion,
                                        .varStore = ExitActionStore},
                                       IfrNumericSize::Size2, {.minimum = 0, .maximum = 0xFFFF, .step = 1});
                       });
        for (const ExitAction& action : actions) {
            ifr.SuppressIf([&] { ifr.EqIdVal(ExitActionQuestion, action.key); },
                           [&] {
                               ifr.Ref({.prompt = IfrText(std::u16string_view(action.prompt)),
                                        .help = IfrText(std::u16string_view(action.help)),
                                        .id = static_cast<QuestionId>(FirstExitQuestion + action.key)},
                                       0);
                           });
        }
    });
}

}  // namespace board_forms
