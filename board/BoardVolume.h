// The board's own firmware volume, with its logo and sign-on record, published as a mainboard's flash would have it.
#pragma once

#include "uefi/Status.h"

EFI_STATUS PublishBoardVolume();
