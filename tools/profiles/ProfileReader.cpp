// What is read of profile files and blobs, apart from the rest, so that the fuzz target can try it on any bytes.
#include <algorithm>
#include <string_view>

#include "core/support/ByteReader.h"
#include "core/support/Bytes.h"
#include "tools/profiles/ProfileBlob.h"
#include "tools/profiles/ProfileFile.h"

namespace {

// A text of a fixed field, which the file need not terminate.
std::string_view FieldView(std::span<const char> field)
{
    return {field.begin(), std::find(field.begin(), field.end(), '\0')};
}

std::string_view VersionOf(const BoardInfoProtocol& board)
{
    return board.versionText ? std::string_view(board.versionText) : std::string_view();
}

}  // namespace

bool IsProfileOfBoard(const UserProfileFileHead& head, const BoardInfoProtocol& board, bool compareVersion)
{
    return FieldView(head.modelName) == FieldView(board.modelName) &&
           (!compareVersion || FieldView(head.firmwareVersion) == VersionOf(board));
}

Result<ProfileFileContents> ReadProfileFile(Bytes file, const BoardInfoProtocol& board)
{
    if (file.size() < sizeof(UserProfileFileHead) || SumBytes(file) != 0)
        return Error(EFI_COMPROMISED_DATA);
    ProfileFileContents contents{};
    CopyBytes(MutableBytesOf(contents.head), file.first(sizeof(UserProfileFileHead)));
    if (!IsProfileOfBoard(contents.head, board, false))
        return Error(EFI_INCOMPATIBLE_VERSION);
    contents.blob = TRY(Slice(file, sizeof(UserProfileFileHead), contents.head.blobLength));
    return contents;
}

Result<std::vector<Bytes>> SplitProfileBlob(Bytes blob, std::span<const usize> sizes)
{
    std::vector<Bytes> values;
    ByteReader in(blob);
    for (const usize size : sizes) {
        if (TRY(in.Read<u32>()) != size)
            return Error(EFI_NOT_FOUND);
        values.push_back(TRY(in.Take(size)));
    }
    return values;
}
