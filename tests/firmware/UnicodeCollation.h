// The Unicode Collation2 protocol for English, as the firmware provides it: comparison without regard to case, file
// name patterns, and the conversion of names to and from FAT's 8-bit characters.
#pragma once

#include "uefi/UnicodeCollation.h"

namespace hosted {

// The newer protocol, with RFC 4646 codes, and the older one, with ISO 639-2 codes.
EfiUnicodeCollationProtocol* EnglishCollation();
EfiUnicodeCollationProtocol* EnglishCollationOlder();

}  // namespace hosted
