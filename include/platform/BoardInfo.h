// The board's description of itself and of the firmware that runs on it. Readers locate it at each use and read it as
// a record; it stays the same for the whole boot.
#pragma once

#include <cstddef>

#include "uefi/Types.h"

struct [[gnu::packed]] BoardInfoProtocol {
    static constexpr Guid Id = "3A71B245-DDAF-4E03-A9FC-D98F6F83289D"_guid;

    u8 revision;
    char boardTag[8];  // What a firmware image for this board carries in its board record.
    u8 reserved1[2];
    char modelName[32];  // NUL-terminated.
    char versionLetter;
    u8 majorVersion;
    u8 minorVersion;
    i8 versionSuffix;
    // The three numbers of the version text that profiles carry.
    u16 versionTextFirst;
    u8 versionTextSecond;
    u8 versionTextThird;
    u8 reserved2[21];
    const char* modelNameText;  // At most 31 characters.
    const char* versionText;    // At most 7 characters.
};
static_assert(offsetof(BoardInfoProtocol, boardTag) == 1 && offsetof(BoardInfoProtocol, modelName) == 11);
static_assert(offsetof(BoardInfoProtocol, versionLetter) == 43 && offsetof(BoardInfoProtocol, versionSuffix) == 46);
static_assert(offsetof(BoardInfoProtocol, versionTextFirst) == 47 &&
              offsetof(BoardInfoProtocol, versionTextThird) == 50);
static_assert(offsetof(BoardInfoProtocol, modelNameText) == 72 && offsetof(BoardInfoProtocol, versionText) == 80);
static_assert(sizeof(BoardInfoProtocol) == 88);

// The firmware's version as one number, which firmware updates compare.
constexpr u32 FirmwareVersionNumber(const BoardInfoProtocol& board)
{
    return static_cast<u32>(board.majorVersion * 65536 + board.minorVersion * 256 + board.versionSuffix);
}
