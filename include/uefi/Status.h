// The status codes of the UEFI standard. A type of their own, so that a status is never taken for a number.
#pragma once

#include "uefi/Types.h"

inline constexpr u64 StatusErrorBit = u64{1} << 63;

enum class EFI_STATUS : u64 {
    EFI_SUCCESS = 0,

    EFI_WARN_UNKNOWN_GLYPH = 1,
    EFI_WARN_DELETE_FAILURE = 2,
    EFI_WARN_WRITE_FAILURE = 3,
    EFI_WARN_BUFFER_TOO_SMALL = 4,

    EFI_LOAD_ERROR = StatusErrorBit | 1,
    EFI_INVALID_PARAMETER = StatusErrorBit | 2,
    EFI_UNSUPPORTED = StatusErrorBit | 3,
    EFI_BAD_BUFFER_SIZE = StatusErrorBit | 4,
    EFI_BUFFER_TOO_SMALL = StatusErrorBit | 5,
    EFI_NOT_READY = StatusErrorBit | 6,
    EFI_DEVICE_ERROR = StatusErrorBit | 7,
    EFI_WRITE_PROTECTED = StatusErrorBit | 8,
    EFI_OUT_OF_RESOURCES = StatusErrorBit | 9,
    EFI_VOLUME_CORRUPTED = StatusErrorBit | 10,
    EFI_VOLUME_FULL = StatusErrorBit | 11,
    EFI_NO_MEDIA = StatusErrorBit | 12,
    EFI_MEDIA_CHANGED = StatusErrorBit | 13,
    EFI_NOT_FOUND = StatusErrorBit | 14,
    EFI_ACCESS_DENIED = StatusErrorBit | 15,
    EFI_NO_RESPONSE = StatusErrorBit | 16,
    EFI_NO_MAPPING = StatusErrorBit | 17,
    EFI_TIMEOUT = StatusErrorBit | 18,
    EFI_NOT_STARTED = StatusErrorBit | 19,
    EFI_ALREADY_STARTED = StatusErrorBit | 20,
    EFI_ABORTED = StatusErrorBit | 21,
    EFI_ICMP_ERROR = StatusErrorBit | 22,
    EFI_TFTP_ERROR = StatusErrorBit | 23,
    EFI_PROTOCOL_ERROR = StatusErrorBit | 24,
    EFI_INCOMPATIBLE_VERSION = StatusErrorBit | 25,
    EFI_SECURITY_VIOLATION = StatusErrorBit | 26,
    EFI_CRC_ERROR = StatusErrorBit | 27,
    EFI_END_OF_MEDIA = StatusErrorBit | 28,
    EFI_END_OF_FILE = StatusErrorBit | 31,
    EFI_INVALID_LANGUAGE = StatusErrorBit | 32,
    EFI_COMPROMISED_DATA = StatusErrorBit | 33,
    EFI_CONNECTION_FIN = StatusErrorBit | 104,
    EFI_CONNECTION_RESET = StatusErrorBit | 105,
    EFI_CONNECTION_REFUSED = StatusErrorBit | 106,
};
using enum EFI_STATUS;

// A warning is no failure.
constexpr bool Failed(EFI_STATUS status)
{
    return (static_cast<u64>(status) & StatusErrorBit) != 0;
}

constexpr bool Succeeded(EFI_STATUS status)
{
    return !Failed(status);
}
