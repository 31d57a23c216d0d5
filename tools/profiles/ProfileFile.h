// A user default profile kept as a file on a disk ("*.BIN"): a head that names the board and the profile, the blob,
// and zeros up to a fixed length. The whole file sums to 0 modulo 256.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "Result.h"
#include "core/support/Pool.h"
#include "platform/BoardInfo.h"

struct [[gnu::packed]] UserProfileFileHead {
    std::array<char, 32> modelName;       // NUL-terminated, as the board names itself.
    std::array<char, 8> firmwareVersion;  // The board's second identification string.
    std::array<char, 15> versionText;     // "%d.%d.%d".
    u8 reserved1;
    u8 format;
    u8 checksum;  // Makes the file's sum 0.
    u16 blobLength;
    std::array<u8, 4> reserved2;
    std::array<char, 21> profileName;  // ASCII, NUL-terminated.
};
static_assert(offsetof(UserProfileFileHead, format) == 56 && offsetof(UserProfileFileHead, blobLength) == 58);
static_assert(offsetof(UserProfileFileHead, profileName) == 64 && sizeof(UserProfileFileHead) == 85);

inline constexpr u8 UserProfileFormat = 2;
inline constexpr usize UserProfileFileLength = 61525;
inline constexpr usize ProfileNameLength = 20;

// The file of a profile of this board.
Result<Buffer> BuildProfileFile(const BoardInfoProtocol& board, const std::string& name, Bytes blob);

// What a file holds, its blob within the file's bytes. EFI_COMPROMISED_DATA for a file whose sum is not 0 or whose
// blob does not lie within it; EFI_INCOMPATIBLE_VERSION for another board's.
struct ProfileFileContents {
    UserProfileFileHead head;
    Bytes blob;
};
Result<ProfileFileContents> ReadProfileFile(Bytes file, const BoardInfoProtocol& board);

// Whether the head names this board: the file list shows only those.
bool IsProfileOfBoard(const UserProfileFileHead& head, const BoardInfoProtocol& board, bool compareVersion);
