// The configuration strings that carry drivers' variables: their headers, their elements and their values, in the
// standard's syntax. Header elements are written in lower-case hex and value digits in upper case, as the drivers in
// the field expect. Everything here reads text that a driver wrote, so nothing is trusted to be well formed.
#pragma once

#include "core/support/Pool.h"
#include "core/support/Strings.h"

// "GUID=...&NAME=...&PATH=...": the GUID and the path in memory order, the name by its characters.
String BuildConfigHeader(const Guid& guid, StringView name, Bytes devicePath);

// "&OFFSET=10&WIDTH=2": lower-case hex without leading zeros.
String OffsetWidthElement(u32 offset, u32 width);

// Whether an answer holds the elements of a response, in their order; EFI_NOT_FOUND when one is missing.
EFI_STATUS ValidateConfigResp(StringView response, bool isNameValue);

// The value behind the first "&VALUE=", in `width` bytes (as many as the digits give for 0): the digits are one
// number whose last two are byte 0.
Result<Buffer> DecodeConfigValue(StringView response, usize width);
// The value of the element "&name=" of a name/value response, in `width` bytes: up to 8 bytes as a number, more as
// UCS-2 characters of four digits each. EFI_NOT_FOUND when the response has no such element.
Result<Buffer> DecodeNameValue(StringView response, StringView name, usize width);

// The configuration without its VALUE elements: a response made into a request again.
String RemoveValueElements(StringView configuration);

// Writes each OFFSET/WIDTH/VALUE block of a configuration into `block`. A block that does not lie within it is
// EFI_INVALID_PARAMETER, and then nothing is written; a configuration without any block is EFI_NOT_FOUND.
EFI_STATUS ApplyConfigBlocks(StringView configuration, MutableBytes block);
