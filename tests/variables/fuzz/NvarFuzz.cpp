#include "core/variables/NvarStore.h"

namespace {

constexpr Guid Vendor = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;

}  // namespace

// The first byte picks where the records begin; the rest is the store.
extern "C" int LLVMFuzzerTestOneInput(const u8* data, usize size)
{
    if (size == 0)
        return 0;
    const NvarStore store(Bytes(data + 1, size - 1), data[0]);
    for (auto record = store.First(); record; record = store.Next(*record))
        for (const usize nameLength : {usize{0}, usize{4}, usize{12}})
            static_cast<void>(store.Data(*record, nameLength));
    static_cast<void>(store.Variable(u"Setup", Vendor));
    return 0;
}
