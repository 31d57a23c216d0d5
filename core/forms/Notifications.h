// Drivers add, replace and remove their forms while setup runs, most often from inside a callback that the engine
// is making. Each change that the HII database reports is queued and applied at a safe point: at once while the
// engine is inside a driver call, otherwise at the next page action. The pages of a package list that is replaced
// keep their indices: its pages become placeholders, and the new forms take them over.
#pragma once

#include "core/forms/Loading.h"
#include "uefi/HiiDatabase.h"

// The function that the HII database calls for every change of a forms package.
EFI_STATUS EFIAPI QueueHiiPackageNotification(HiiPackageType packageType, const Guid* packageGuid,
                                              const EfiHiiPackageHeader* package, HiiHandle handle,
                                              HiiDatabaseNotifyType notifyType);

// Applies the queue. EFI_NOT_FOUND when it was empty.
EFI_STATUS ProcessHiiPackageNotifications();
bool HiiNotificationsPending();
// Forgets what is queued, for a load that starts afresh.
void DiscardHiiNotifications();

// Applying one change.
EFI_STATUS AddHiiPackageList(HiiHandle handle, std::shared_ptr<IfrSource> package);
void RemoveHiiPackageList(HiiHandle handle);
EFI_STATUS UpdateHiiPackageList(HiiHandle handle, std::shared_ptr<IfrSource> package);
// Ends a replacement: the placeholders that no new form took become empty pages. Also called after every driver
// callback. EFI_UNSUPPORTED when nothing is loaded.
EFI_STATUS FinishHiiUpdate();
