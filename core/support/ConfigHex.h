// The hexadecimal encodings of HII configuration strings.
#pragma once

#include <vector>

#include "core/support/Strings.h"

usize CountHexDigits(StringView text);

// The leading hex digits as one number: the last two digits become byte 0.
std::vector<u8> HexTextToBytes(StringView text);
// The reverse, in upper case.
String BytesToHexText(Bytes bytes);

// The leading hex digits as UCS-2 characters of four digits each. An incomplete last group is dropped.
std::vector<u8> HexWordsToBytes(StringView text);

// The value of a name/value element, in upper case: up to 8 bytes are a number, more are a UCS-2 string.
String ConfigValueToHex(Bytes data);

// The elements of a header, in lower case: a name by its characters, a GUID or path in memory order.
String UnicodeToConfigHex(StringView text);
String BufferToConfigHex(Bytes bytes);
