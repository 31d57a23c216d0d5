// The QR code with its hint beside the help text, which the help frame and the blurred backdrop show.
#pragma once

#include "uefi/Status.h"

// Shows the QR code and its hint beside the help text; both layers are made at the first call and only redrawn at
// later ones. The status of making the QR code's layer the first time, EFI_SUCCESS later.
EFI_STATUS ShowQrCodeHint();
// Frees both layers, when the screen closes.
void ReleaseQrCodeHint();
// At a new load of the image: the layers of an earlier load's screen are dropped with its memory.
void ForgetQrCodeHint();
