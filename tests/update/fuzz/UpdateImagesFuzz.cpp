// Fuzzes what the firmware update reads from outside: image files from disks and downloads (their shape, trailer,
// capsule header and board record) and the requests that the operating system can leave in NVRAM (the utility's
// record, the selected path, the HOB list that names a recovery image).
#include <vector>

#include "update/disk/ImageFormats.h"
#include "update/handoff/RequestRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, usize size)
{
    const Bytes input(data, size);
    static_cast<void>(ReadUtilityRequest(input));
    static_cast<void>(ReadRequestPath(input));
    static_cast<void>(FindRecoveryImage(input));
    static constexpr char Tag[8] = {'T', 'V', 'X', 'R', 'E', 'F', '0', '1'};
    static constexpr char Model[32] = "Torvex TX-1 Reference";
    static_cast<void>(FindBoardRecord(input, Tag, Model));

    // An image file is at least the flash's size: the input becomes the start and the end of one, so that capsule
    // headers and pack trailers come from it. The file is made once; what a run wrote is erased after it.
    static std::vector<u8> file(FlashSize + 64, 0xFF);
    const usize tail = std::min(size, file.size());
    const usize head = std::min(size, sizeof(CapsuleImageHeader));
    std::copy(data, data + tail, file.end() - static_cast<std::ptrdiff_t>(tail));
    std::copy(data, data + head, file.begin());
    for (const usize length : {FlashSize, FlashSize + 64, FlashSize + size % 64}) {
        const MutableBytes whole = MutableBytes(file).first(length);
        if (const auto image = LocateImage(whole)) {
            // What was found lies inside the file.
            if (image->image.data() < whole.data() ||
                image->image.data() + image->image.size() > whole.data() + whole.size() ||
                image->rom.size() != FlashSize)
                __builtin_trap();
        }
    }
    std::fill(file.end() - static_cast<std::ptrdiff_t>(tail), file.end(), 0xFF);
    std::fill(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(head), 0xFF);
    return 0;
}
