// The board's mail client: SMTP over the firmware's TCP4 to the mail server of the build's settings, for the support
// request. The mail is plain text with the attachment in base64, as a two-part MIME message.
#pragma once

#include <string>
#include <string_view>

#include "core/support/Pool.h"
#include "platform/MailClient.h"

EFI_STATUS InstallMailClient();

// The message as it goes after DATA, dot-stuffed and with CR LF line ends; empty when an address is no plain address.
std::string ComposeMailMessage(std::string_view sender, std::string_view recipient, std::string_view subject,
                               std::string_view body, std::span<const MailAttachment> attachments);
