/*
 * Serves boot-time pool blocks, pages and driver objects from the host's heap. Allocations go
 * through Take, which first asks ShouldFail for an injected failure, then records the block in
 * blocks_ with a serial number. The free calls look the address up there, so an address the pool
 * does not hold is refused before the heap sees it. The byte totals and the map key change
 * together with blocks_. When a pool is destroyed, what is left goes to Retire, whose list is
 * shared by the pools of the whole process.
 */
#include "tests/firmware/PoolMemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <execinfo.h>
#include <vector>

#include "tests/firmware/Misuse.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define HOSTED_POOL_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define HOSTED_POOL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#endif
#endif
#ifndef HOSTED_POOL_POISON
// Without the sanitizer the macros only evaluate their arguments. Retired blocks still stay
// allocated then, but a stale access to them is not trapped.
#define HOSTED_POOL_POISON(address, size) ((void)(address), (void)(size))
#define HOSTED_POOL_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace hosted {

namespace {

constexpr usize PageSize = 4096;

// Blocks that are still allocated when their boot ends are lost as memory is at a reset. Small ones stay allocated,
// and poisoned, through the next boots: the driver may have left pointers to its other memory in them, and a stale
// pointer that the driver keeps across boots is caught when used. Big ones are pixels and file data, and freed.
constexpr usize KeptAfterBootLimit = 64 * 1024;
// The small blocks of the latest boots are kept, some dozens of boots' worth; older ones are freed. A long walk ends
// thousands of boots, and keeping every one of them held gigabytes, until the system's out-of-memory killer ended
// the walk without a word.
constexpr usize RetiredBytesLimit = 256 << 20;

// Takes over a block that has already left its pool's accounting. A plain block of exactly 65536
// bytes is still kept and one of 65537 is freed at once, while an object is kept at either size.
void Retire(void* block, usize size, bool object)
{
    if (size > KeptAfterBootLimit && !object) {
        std::free(block);
        return;
    }
    struct Retired {
        void* block;
        usize size;
    };
    // The list is allocated and not deleted, so no static destructor tears it down while late code
    // still runs at exit.
    static auto* const retired = new std::deque<Retired>;
    static usize retiredBytes = 0;
    retired->push_back({block, size});
    retiredBytes += size;
    HOSTED_POOL_POISON(block, size);
    // One big object can push out several old blocks, hence a loop. retiredBytes is the sum of the
    // sizes in the list, so the list cannot be empty while the total is over the limit.
    while (retiredBytes > RetiredBytesLimit) {
        const Retired oldest = retired->front();
        retired->pop_front();
        retiredBytes -= oldest.size;
        HOSTED_POOL_UNPOISON(oldest.block, oldest.size);
        std::free(oldest.block);
    }
}

// Any type of the standard's but free and persistent memory, and the ranges kept for OEMs and operating systems.
bool IsPoolType(MemoryType type)
{
    constexpr u32 standardTypes = 16;
    constexpr u32 persistent = 14;
    const auto value = static_cast<u32>(type);
    // Values from 16 up to 0x6FFFFFFF are refused, and 0x70000000 is the first one accepted again.
    if (value >= standardTypes && value < 0x70000000)
        return false;
    return type != MemoryType::Conventional && value != persistent;
}

// The memory map's descriptor, with the padding that real firmware adds to it.
struct MemoryDescriptor {
    MemoryType type;
    u64 physicalStart;
    u64 virtualStart;
    u64 pages;
    u64 attribute;
    u64 padding;
};
// Four bytes of type, four of alignment and five u64 fields make 48. The standard's own descriptor
// has 40, so a caller must step through the map by the returned descriptor size.
static_assert(sizeof(MemoryDescriptor) == 48);

}  // namespace

PoolMemory::~PoolMemory()
{
    for (auto& [address, record] : blocks_)
        Retire(const_cast<void*>(address), record.size, record.object);
}

bool PoolMemory::ShouldFail(usize size)
{
    // The size limit is checked first and uses up neither counter. A request of exactly the limit
    // passes. With FailNext(2, 3), three requests succeed, two fail, and the sixth succeeds again.
    if (failAbove_ && size > *failAbove_)
        return true;
    if (failCount_ == 0)
        return false;
    if (succeedBeforeFailing_ > 0) {
        --succeedBeforeFailing_;
        return false;
    }
    --failCount_;
    return true;
}

void* PoolMemory::Take(usize size, usize alignment, MemoryType type, bool pages)
{
    if (ShouldFail(size)) {
        ++failed_;
        return nullptr;
    }
    // Never zero bytes, so that every block has an address of its own.
    const usize rounded = (std::max<usize>(size, 1) + alignment - 1) / alignment * alignment;
    // aligned_alloc wants a size that is a multiple of the alignment. With alignment 8, a request
    // of 13 bytes becomes 16 and one of 0 becomes 8, while the record keeps the size that was
    // asked for.
    void* block = std::aligned_alloc(alignment, rounded);
    if (!block)
        return nullptr;
    // Fresh pool memory holds garbage, which code must not take for zeros.
    std::memset(block, 0xAF, rounded);
    // The serial moves only for a block that is really handed out, so a refused request does not
    // shift a mark.
    Record& record = blocks_[block] = Record{size, ++serial_, type, pages, false, false, {}};
    if (recordCallersFrom_ != 0 && size >= recordCallersFrom_) {
        constexpr int Depth = 24;
        record.callers.resize(Depth);
        // backtrace returns how many frames it filled in, and the list is cut to that: a stack 9
        // deep leaves 9 entries of the 24.
        record.callers.resize(static_cast<usize>(backtrace(record.callers.data(), Depth)));
    }
    // Each change to the blocks moves the key, so a key from an earlier GetMemoryMap no longer
    // matches.
    ++mapKey_;
    bytes_ += size;
    peakBytes_ = std::max(peakBytes_, bytes_);
    return block;
}

EFI_STATUS PoolMemory::AllocatePool(MemoryType type, usize size, void** buffer)
{
    if (!buffer || !IsPoolType(type))
        return EFI_INVALID_PARAMETER;
    *buffer = Take(size, 8, type, false);
    return *buffer ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

void* PoolMemory::Allocate(usize size)
{
    return Take(size, 8, MemoryType::BootServicesData, false);
}

void* PoolMemory::AllocateObject(usize size, usize alignment)
{
    void* block = Take(size, alignment, MemoryType::BootServicesData, false);
    // Set after Take, which writes a fresh record with the flag off.
    if (block)
        blocks_[block].object = true;
    return block;
}

bool PoolMemory::FreeObject(void* block)
{
    const auto found = blocks_.find(block);
    // A null or foreign block gives false without a misuse report, unlike in FreePool.
    if (found == blocks_.end() || !found->second.object)
        return false;
    std::free(block);
    bytes_ -= found->second.size;
    blocks_.erase(found);
    ++mapKey_;
    return true;
}

EFI_STATUS PoolMemory::FreePool(void* buffer)
{
    const auto found = blocks_.find(buffer);
    // Page blocks must go back through FreePages, which knows their page count, so they are
    // refused here even though the address is known.
    if (!buffer || found == blocks_.end() || found->second.pages) {
        ReportMisuse("FreePool", buffer ? "the buffer " + Hex(reinterpret_cast<u64>(buffer)) +
                                              " is not an allocated pool block (a double or bad free)"
                                        : "the buffer is null");
        return EFI_INVALID_PARAMETER;
    }
    std::free(buffer);
    bytes_ -= found->second.size;
    blocks_.erase(found);
    ++mapKey_;
    return EFI_SUCCESS;
}

EFI_STATUS PoolMemory::AllocatePages(AllocateType type, MemoryType memoryType, usize pages, u64* address)
{
    if (!address || !IsPoolType(memoryType) || pages == 0)
        return EFI_INVALID_PARAMETER;
    // This firmware cannot place memory at an address of the caller's choosing.
    if (type == AllocateType::Address)
        return EFI_NOT_FOUND;
    if (type != AllocateType::AnyPages && type != AllocateType::MaxAddress)
        return EFI_INVALID_PARAMETER;
    void* block = Take(pages * PageSize, PageSize, memoryType, true);
    if (!block)
        return EFI_OUT_OF_RESOURCES;
    const auto at = reinterpret_cast<u64>(block);
    // The limit applies to the last byte. Two pages at 0x10000 end at 0x11FFF, so a limit of
    // 0x11FFF passes and 0x11FFE does not. The refused block leaves the accounting again, and the
    // caller's address stays unchanged.
    if (type == AllocateType::MaxAddress && at + pages * PageSize - 1 > *address) {
        std::free(block);
        bytes_ -= pages * PageSize;
        blocks_.erase(block);
        return EFI_NOT_FOUND;
    }
    *address = at;
    return EFI_SUCCESS;
}

EFI_STATUS PoolMemory::FreePages(u64 address, usize pages)
{
    auto* block = reinterpret_cast<void*>(address);
    const auto found = blocks_.find(block);
    if (found == blocks_.end() || !found->second.pages) {
        ReportMisuse("FreePages", "no pages were allocated at " + Hex(address) + " (a double or bad free)");
        return EFI_NOT_FOUND;
    }
    // An allocation goes back whole: the count must be the one it was made with.
    if (found->second.size != pages * PageSize) {
        ReportMisuse("FreePages", "frees " + std::to_string(pages) + " pages of an allocation of " +
                                      std::to_string(found->second.size / PageSize));
        return EFI_INVALID_PARAMETER;
    }
    std::free(block);
    bytes_ -= found->second.size;
    blocks_.erase(found);
    ++mapKey_;
    return EFI_SUCCESS;
}

EFI_STATUS PoolMemory::GetMemoryMap(usize* size, void* map, usize* key, usize* descriptorSize, u32* version)
{
    if (!size)
        return EFI_INVALID_PARAMETER;
    std::vector<MemoryDescriptor> descriptors;
    for (const auto& [address, record] : blocks_) {
        descriptors.push_back(
            {record.type, reinterpret_cast<u64>(address), 0, (record.size + PageSize - 1) / PageSize, 0xF, 0});
    }
    // The rest of the machine's memory, as one free range.
    descriptors.push_back({MemoryType::Conventional, 0x100000, 0, 0x3FF00, 0xF, 0});
    // The free range is always listed, so three blocks need 4 * 48 = 192 bytes. If the caller then
    // takes its map buffer from this pool, that is one more block and the next call needs 240.
    const usize needed = descriptors.size() * sizeof(MemoryDescriptor);
    if (descriptorSize)
        *descriptorSize = sizeof(MemoryDescriptor);
    if (version)
        *version = 1;
    // Tested before the map pointer, so a first call with size 0 and a null map learns the size it
    // needs.
    if (*size < needed) {
        *size = needed;
        return EFI_BUFFER_TOO_SMALL;
    }
    if (!map)
        return EFI_INVALID_PARAMETER;
    std::memcpy(map, descriptors.data(), needed);
    *size = needed;
    if (key)
        *key = mapKey_;
    return EFI_SUCCESS;
}

void PoolMemory::FailNext(usize count, usize after)
{
    // Replaces the earlier counts instead of adding to them. The limit of FailAbove is separate
    // and stays in force.
    failCount_ = count;
    succeedBeforeFailing_ = after;
}

void PoolMemory::FailAbove(usize bytes)
{
    failAbove_ = bytes;
}

void PoolMemory::StopFailing()
{
    failCount_ = 0;
    succeedBeforeFailing_ = 0;
    failAbove_.reset();
}

usize PoolMemory::Outstanding() const
{
    return blocks_.size();
}

usize PoolMemory::OutstandingBytes() const
{
    usize total = 0;
    for (const auto& [address, record] : blocks_)
        total += record.size;
    return total;
}

std::vector<PoolMemory::Block> PoolMemory::OutstandingSince(usize mark) const
{
    std::vector<Block> newer;
    for (const auto& [address, record] : blocks_) {
        // Mark returns the latest serial, so after a mark of 5 the first newer block has serial 6.
        if (record.serial > mark && !record.keep)
            newer.push_back({const_cast<void*>(address), record.size, record.serial, record.pages});
    }
    // The map is ordered by address; sorting by serial gives the order of allocation.
    std::ranges::sort(newer, {}, &Block::serial);
    return newer;
}

usize PoolMemory::recordCallersFrom_ = 0;

void PoolMemory::RecordCallersFrom(usize bytes)
{
    recordCallersFrom_ = bytes;
}

std::vector<PoolMemory::Holder> PoolMemory::Holders() const
{
    std::vector<Holder> holders;
    for (const auto& [address, record] : blocks_) {
        // Blocks made before recording began, or below its size, have no callers. A threshold of 0
        // turns recording off.
        if (record.callers.empty())
            continue;
        Holder holder{record.size, {}};
        for (void* caller : record.callers) {
            Dl_info image{};
            char text[256];
            // The offset does not depend on where the image was loaded: a caller at 0x7123 in an
            // image based at 0x7000 gives +0x123. An address in no known image is printed as it
            // is.
            if (dladdr(caller, &image) && image.dli_fname)
                std::snprintf(text, sizeof text, "%s+%#llx", image.dli_fname,
                              static_cast<unsigned long long>(static_cast<const char*>(caller) -
                                                              static_cast<const char*>(image.dli_fbase)));
            else
                std::snprintf(text, sizeof text, "%p", caller);
            holder.callers.emplace_back(text);
        }
        holders.push_back(std::move(holder));
    }
    std::ranges::sort(holders, std::ranges::greater{}, &Holder::size);
    return holders;
}

void PoolMemory::KeepAtEnd(const void* buffer)
{
    // An unknown buffer is ignored. The mark goes away with the record, so a later block at the
    // same address starts without it.
    if (const auto found = blocks_.find(buffer); found != blocks_.end())
        found->second.keep = true;
}

bool PoolMemory::IsKept(const void* buffer) const
{
    const auto found = blocks_.find(buffer);
    return found != blocks_.end() && found->second.keep;
}

}  // namespace hosted
