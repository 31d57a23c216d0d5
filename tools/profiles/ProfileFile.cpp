#include "tools/profiles/ProfileFile.h"

#include <algorithm>

#include "core/support/ByteReader.h"
#include "core/support/Bytes.h"
#include "core/support/Format.h"
#include "core/support/Strings.h"

namespace {

template <usize N>
void StoreAscii(std::array<char, N>& field, std::string_view text)
{
    field.fill('\0');
    std::copy_n(text.begin(), std::min(text.size(), N - 1), field.begin());
}

std::string_view BoardVersion(const BoardInfoProtocol& board)
{
    return board.versionText ? std::string_view(board.versionText) : std::string_view();
}

}  // namespace

Result<Buffer> BuildProfileFile(const BoardInfoProtocol& board, const std::string& name, Bytes blob)
{
    if (blob.size() > 0xFFFF)
        return Error(EFI_BAD_BUFFER_SIZE);
    const usize length = std::max(UserProfileFileLength, sizeof(UserProfileFileHead) + blob.size());
    auto file = TRY(Buffer::Allocate(length));
    UserProfileFileHead head{};
    StoreAscii(head.modelName, FieldText(board.modelName));
    StoreAscii(head.firmwareVersion, BoardVersion(board));
    const u16 first = board.versionTextFirst;  // The record is packed.
    StoreAscii(head.versionText, FormatAsciiString("%d.%d.%d", first, board.versionTextSecond, board.versionTextThird));
    head.format = UserProfileFormat;
    head.blobLength = static_cast<u16>(blob.size());
    StoreAscii(head.profileName, name);
    CopyBytes(file.AsBytes(), BytesOf(head));
    CopyBytes(file.AsBytes().subspan(sizeof(head)), blob);
    file[offsetof(UserProfileFileHead, checksum)] = static_cast<u8>(-SumBytes(file.AsBytes()));
    return file;
}
