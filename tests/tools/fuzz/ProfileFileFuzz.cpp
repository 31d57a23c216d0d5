#include <cstring>

#include "tools/profiles/ProfileBlob.h"
#include "tools/profiles/ProfileFile.h"

namespace {

constexpr BoardInfoProtocol Board{.modelName = "Torvex TX-1 Reference", .versionText = "1.20"};

}  // namespace

// The bytes as a profile file of this board and, its blob, as rows of the sizes that the setup data has; everything
// that is read must lie inside the bytes.
extern "C" int LLVMFuzzerTestOneInput(const u8* data, usize size)
{
    const Bytes file(data, size);
    Bytes blob = file;
    if (const auto contents = ReadProfileFile(file, Board)) {
        if (contents->blob.data() < data || contents->blob.data() + contents->blob.size() > data + size ||
            contents->blob.size() != contents->head.blobLength)
            __builtin_trap();
        blob = contents->blob;
    }
    for (const auto& sizes : {std::vector<usize>{4327, 3}, std::vector<usize>{8, 0, 65}, std::vector<usize>{}}) {
        const auto values = SplitProfileBlob(blob, sizes);
        if (!values)
            continue;
        usize used = 0;
        for (usize row = 0; row < sizes.size(); ++row) {
            if ((*values)[row].size() != sizes[row] || (*values)[row].data() < blob.data())
                __builtin_trap();
            used += 4 + sizes[row];
        }
        if (used > blob.size())
            __builtin_trap();
    }
    return 0;
}
