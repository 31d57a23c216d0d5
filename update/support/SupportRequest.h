// The support request: what the user typed into the support form goes out as a mail to the board maker's support,
// with a description of the system, through the platform's mail client. The contact details are kept in the
// "RequestMailItemData" variable, so that the next request starts filled in. The form that collects them is
// SupportForm.h; this is what it does with them.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "core/support/Nvram.h"
#include "core/support/Pool.h"
#include "core/support/Strings.h"
#include "platform/BoardInfo.h"
#include "platform/MailClient.h"
#include "post/UsbKeys.h"

namespace Nv {

inline constexpr NvVariable RequestMailItemData{u"RequestMailItemData", BoardVariableGuid};

}  // namespace Nv

// The contact details that outlive a request, each in a slot of 32 characters with its terminator.
struct RequestMailItemRecord {
    using Slot = std::array<char16_t, 32>;
    Slot email;
    Slot unused;  // Another tool's; kept as read.
    Slot name;
    Slot phone;
    Slot country;
    Slot language;
};
static_assert(sizeof(RequestMailItemRecord) == 384 && offsetof(RequestMailItemRecord, name) == 128 &&
              offsetof(RequestMailItemRecord, language) == 320);

enum class SupportField : u8 {
    Name,
    Phone,
    Country,
    Email,
    Language,
    Os,
    Subject,
};
inline constexpr usize SupportFieldCount = 7;
// The characters a field holds: 49 for the contact fields, 149 for the subject.
inline constexpr usize SupportFieldCapacity = 49;
inline constexpr usize SupportSubjectCapacity = 149;
// The largest file that goes with a request.
inline constexpr u32 MaxAttachmentSize = 3000000;

struct SupportAttachment {
    String name;
    Buffer data;
};

// What a request carries.
struct SupportRequest {
    std::array<String, SupportFieldCount> fields;
    String description;  // Lines end with CR LF.
    String issue;        // The chosen issue, in English.
    std::optional<SupportAttachment> attachment;

    String& operator[](SupportField field) { return fields[static_cast<usize>(field)]; }
    const String& operator[](SupportField field) const { return fields[static_cast<usize>(field)]; }
};

struct SupportRequestToolProtocol {
    static constexpr Guid Id = "C2C76AFE-86E6-491E-9636-8919137D8C3F"_guid;

    EFI_STATUS(EFIAPI* RunSupportForm)();
};
static_assert(sizeof(SupportRequestToolProtocol) == 8);

// The contact fields from the stored record, through the form browser's working copy while setup runs.
void LoadRequestMailItems(SupportRequest& request, RequestMailItemRecord& record);
// Puts the contact fields into the record and stores it, in the working copy and in NVRAM.
EFI_STATUS SaveRequestMailItems(const SupportRequest& request, RequestMailItemRecord& record);

// What is wrong with the request before it may go: the message that says so, or none.
std::optional<StringId> CheckSupportRequest(const SupportRequest& request);

// The row of the language table that the Language field names, in any of the languages of the system's strings.
std::optional<usize> FindSupportLanguage(StringView text);

// The support address that the language, or for "Other" the country, leads to; the default address when neither does.
std::string_view FindSupportRecipient(const SupportRequest& request);

struct SupportMail {
    std::string subject;
    std::string body;
};
// The mail's texts, in ASCII: a character beyond ASCII becomes '?', and the subject has no control characters.
SupportMail ComposeSupportMail(const SupportRequest& request, const BoardInfoProtocol* board, StringView systemText);

class File;
// The file that goes with the request: EFI_BAD_BUFFER_SIZE, after saying so, for one above 3,000,000 bytes;
// EFI_END_OF_FILE for an empty one; a read error as it comes.
Result<SupportAttachment> LoadAttachmentFile(const File& file);

// Sends the request through the mail client, with a progress box, and says how it went. The attachment is dropped
// whatever the outcome.
EFI_STATUS SendSupportMail(SupportRequest& request);
