// The key read of every modal loop: one key from the platform's key input service, waiting at most 50 ms, so that a
// loop that finds none goes on to the pointer and redraws at least that often.
#pragma once

#include "platform/KeyCodeInput.h"
#include "uefi/Status.h"

// EFI_NOT_READY when no key came within the time, or when what came only reported the lock keys. The keys queued
// behind the one that is read are dropped, up to and including the next record that only reports the lock keys.
EFI_STATUS ReadKeyWithTimeout(KeyData& key);
