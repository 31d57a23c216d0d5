#include "ui/dialogs/StringPopup.h"

#include "core/support/HiiStrings.h"
#include "ui/controls/Password.h"
#include "ui/dialogs/BoxScreen.h"

EFI_STATUS RunPopupString(StringId titleId, u16 maxLength, bool masked, String& text)
{
    const BoxScreen screen;
    TRY(screen.Status());
    auto dialog = TRY(TryMake<PasswordEntryDialog>());
    TRY(dialog->Open(LoadHiiString(titleId), maxLength, masked, text));
    String entry;
    if (!dialog->Run(entry)) {
        WipeString(entry);
        return EFI_UNSUPPORTED;
    }
    WipeString(text);
    text = entry;
    WipeString(entry);
    return EFI_SUCCESS;
}
