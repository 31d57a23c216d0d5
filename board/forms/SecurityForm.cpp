// The Security tab: the two passwords and when they are asked for.
#include "board/forms/FormParts.h"

namespace board_forms {

// Writes the Security page: two passwords, which go straight to the builder with fixed ids and
// live in PasswordStore, and the policy, a setup question with a running id and defaults.
void WriteSecurity(IfrBuilder& ifr, SetupForms& setup)
{
    ifr.Form(BoardForm::Security, u"Security", [&] {
        // Sixteen UTF-16 characters take 32 bytes, the whole array at this offset. A higher limit
        // would run past it into quietBoot, and for the user password below into the
        // administrator's.
        ifr.Password({.prompt = u"Supervisor Password",
                      .help = u"Guards setup and, by the policy, the boot.",
                      .id = AdministratorPasswordQuestion,
                      .varStore = PasswordStore,
                      .offset = offsetof(PasswordRecord, administrator)},
                     0, 16);
        ifr.Password({.prompt = u"User Password",
                      .help = u"Lets a user into setup with fewer rights.",
                      .id = UserPasswordQuestion,
                      .varStore = PasswordStore,
                      .offset = offsetof(PasswordRecord, user)},
                     0, 16);
        setup.OneOf(u"Password Check", u"When the password is asked for.", SETUP_OFFSET(passwordPolicy),
                    {{u"Never", 0}, {u"Setup", 1}, {u"Always", 2}});
    });
}

}  // namespace board_forms
