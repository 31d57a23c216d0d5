// The platform's mail client, through which the support form sends its request. Another driver's service; the
// reference board provides it over the firmware's TCP and speaks SMTP.
#pragma once

#include <cstddef>

#include "uefi/Status.h"

struct [[gnu::packed]] MailAttachment {
    char16_t* name;
    u8* data;
    u32 size;
    u32 reserved;
};
static_assert(sizeof(MailAttachment) == 24);

using MailProgressCallback = void(EFIAPI*)(u32 step);

struct MailClientProtocol {
    static constexpr Guid Id = "261500CD-A3AE-483D-991F-A3A576A4B69D"_guid;

    EFI_STATUS(EFIAPI* Open)(void** context, const char16_t* sender);
    EFI_STATUS(EFIAPI* Close)(void* context, MailClientProtocol* client);
    EFI_STATUS(EFIAPI* Connect)(void* context);
    EFI_STATUS(EFIAPI* Disconnect)(void* context, MailClientProtocol* client);
    // Sends one mail; `progress` is called with a step number while it goes out.
    EFI_STATUS(EFIAPI* Send)(void* context, const char* subject, const char* body, u16 attachmentCount,
                             const MailAttachment* attachments, MailProgressCallback progress, const char* recipient);
};
static_assert(sizeof(MailClientProtocol) == 40);
