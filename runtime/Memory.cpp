// The global operator new and delete of the firmware images, on the firmware's pool.
//
// The throwing forms serve small strings and containers, which cannot report a failure: when the pool refuses they
// take from a reserve in the image, and only when that is gone too does the image stop. The nothrow forms serve what
// can report EFI_OUT_OF_RESOURCES instead (TryMake), so they leave the reserve to the others.
//
// Small blocks that are given back are kept for the next request of their size: the redraw that follows a key on the
// setup screen makes and frees some thousands of small strings and vectors, and under emulation each call of the
// firmware's pool costs microseconds, which made them a tenth of the time until the key showed.

#include <new>

#include "core/support/Firmware.h"
#include "core/support/Pool.h"
#include "runtime/Stop.h"

namespace {

// The pool aligns to 8 bytes; the compiler takes what operator new returns to be aligned to this.
constexpr usize DefaultAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

// Ahead of every block: where the memory under it starts, so that delete finds it whatever the alignment was; the
// size taken from the reserve, or 0 for pool memory; and the size class of pool memory that the cache may keep, or 0.
struct BlockHeader {
    u8* start;
    u32 reserveSize;
    u32 sizeClass;
};
static_assert(sizeof(BlockHeader) == DefaultAlignment);

// Memory of the image's own, handed out from the bottom up. A block given back at the top is taken again at once; the
// rest comes back when the whole reserve is free.
class Reserve {
public:
    static constexpr usize Size = 64 * 1024;

    u8* Take(usize size)
    {
        if (size > Size - used_)
            return nullptr;
        u8* block = bytes_ + used_;
        used_ += size;
        ++blocks_;
        return block;
    }

    void Give(const u8* block, usize size)
    {
        if (block + size == bytes_ + used_)
            used_ -= size;
        if (--blocks_ == 0)
            used_ = 0;
    }

private:
    alignas(DefaultAlignment) u8 bytes_[Size] = {};
    usize used_ = 0;
    usize blocks_ = 0;
};

static_assert(Reserve::Size <= UINT32_MAX);

// Pool blocks of up to Largest bytes, given back and kept by size class for the next request of that class. Timer
// callbacks may allocate too, so the lists change only with interrupts held off.
class SmallBlockCache {
public:
    static constexpr usize Granule = 16;
    static constexpr usize Largest = 512;
    static constexpr usize HeldLimit = 256 * 1024;

    // 1 and up for a pool request of `total` bytes that the cache can serve, 0 for a larger one.
    static u32 ClassOf(usize total) { return total <= Largest ? u32((total + Granule - 1) / Granule) : 0; }
    static usize SizeOf(u32 sizeClass) { return usize{sizeClass} * Granule; }

    u8* Take(u32 sizeClass)
    {
        const Tpl earlier = BootServices().RaiseTpl(Tpl::HighLevel);
        FreeBlock* block = lists_[sizeClass];
        if (block) {
            lists_[sizeClass] = block->next;
            held_ -= SizeOf(sizeClass);
        }
        BootServices().RestoreTpl(earlier);
        return reinterpret_cast<u8*>(block);
    }

    // False when the cache is full: the block goes back to the pool.
    bool Keep(u8* start, u32 sizeClass)
    {
        const Tpl earlier = BootServices().RaiseTpl(Tpl::HighLevel);
        const bool kept = held_ + SizeOf(sizeClass) <= HeldLimit;
        if (kept) {
            auto* block = reinterpret_cast<FreeBlock*>(start);
            block->next = lists_[sizeClass];
            lists_[sizeClass] = block;
            held_ += SizeOf(sizeClass);
        }
        BootServices().RestoreTpl(earlier);
        return kept;
    }

    // Gives everything that the cache holds back to the pool: true when there was anything.
    bool Drain()
    {
        bool any = false;
        for (u32 sizeClass = 1; sizeClass < std::size(lists_); ++sizeClass) {
            while (u8* start = Take(sizeClass)) {
                FreePool(start);
                any = true;
            }
        }
        return any;
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };

    FreeBlock* lists_[Largest / Granule + 1] = {};
    usize held_ = 0;
};

// With a section to each global, the compiler gives zeroed ones room in the image file; these go where they need
// none.
[[gnu::section(".bss")]] constinit Reserve reserve;
[[gnu::section(".bss")]] constinit SmallBlockCache cache;

void* Place(u8* start, usize alignment, usize reserveSize, u32 sizeClass = 0)
{
    const auto address = (reinterpret_cast<uintptr_t>(start) + sizeof(BlockHeader) + alignment - 1) & ~(alignment - 1);
    auto* block = reinterpret_cast<u8*>(address);
    *reinterpret_cast<BlockHeader*>(block - sizeof(BlockHeader)) = {start, u32(reserveSize), sizeClass};
    return block;
}

// Null when neither the pool nor, where allowed, the reserve has room.
void* Allocate(usize size, usize alignment, bool fromReserve)
{
    alignment = alignment < DefaultAlignment ? DefaultAlignment : alignment;
    // Room for the header and for moving the block up to its alignment.
    usize total = 0;
    if (__builtin_add_overflow(size, sizeof(BlockHeader) + alignment, &total))
        return nullptr;
    const u32 sizeClass = SmallBlockCache::ClassOf(total);
    if (sizeClass != 0) {
        if (u8* start = cache.Take(sizeClass))
            return Place(start, alignment, 0, sizeClass);
        total = SmallBlockCache::SizeOf(sizeClass);
    }
    auto* start = static_cast<u8*>(AllocPool(total));
    // What the cache holds is the pool's before anything fails for want of memory.
    if (!start && cache.Drain())
        start = static_cast<u8*>(AllocPool(total));
    if (start)
        return Place(start, alignment, 0, sizeClass);
    if (!fromReserve)
        return nullptr;
    total = (total + DefaultAlignment - 1) & ~(DefaultAlignment - 1);
    if (u8* start = reserve.Take(total))
        return Place(start, alignment, total);
    return nullptr;
}

void* AllocateOrStop(usize size, usize alignment)
{
    if (void* block = Allocate(size, alignment, true))
        return block;
    Stop(u"out of memory");
}

void Release(void* block)
{
    if (!block)
        return;
    const BlockHeader header = *reinterpret_cast<const BlockHeader*>(static_cast<u8*>(block) - sizeof(BlockHeader));
    if (header.reserveSize)
        reserve.Give(header.start, header.reserveSize);
    else if (header.sizeClass == 0 || !cache.Keep(header.start, header.sizeClass))
        FreePool(header.start);
}

usize AlignmentOf(std::align_val_t alignment)
{
    return static_cast<usize>(alignment);
}

}  // namespace

// The tag of `new (std::nothrow)`, which the library would define.
constinit const std::nothrow_t std::nothrow{};

void* operator new(usize size)
{
    return AllocateOrStop(size, DefaultAlignment);
}

void* operator new[](usize size)
{
    return AllocateOrStop(size, DefaultAlignment);
}

void* operator new(usize size, std::align_val_t alignment)
{
    return AllocateOrStop(size, AlignmentOf(alignment));
}

void* operator new[](usize size, std::align_val_t alignment)
{
    return AllocateOrStop(size, AlignmentOf(alignment));
}

void* operator new(usize size, const std::nothrow_t&) noexcept
{
    return Allocate(size, DefaultAlignment, false);
}

void* operator new[](usize size, const std::nothrow_t&) noexcept
{
    return Allocate(size, DefaultAlignment, false);
}

void* operator new(usize size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return Allocate(size, AlignmentOf(alignment), false);
}

void* operator new[](usize size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return Allocate(size, AlignmentOf(alignment), false);
}

// Every block knows where it came from, so every form of delete is the same.

void operator delete(void* block) noexcept
{
    Release(block);
}

void operator delete[](void* block) noexcept
{
    Release(block);
}

void operator delete(void* block, usize) noexcept
{
    Release(block);
}

void operator delete[](void* block, usize) noexcept
{
    Release(block);
}

void operator delete(void* block, std::align_val_t) noexcept
{
    Release(block);
}

void operator delete[](void* block, std::align_val_t) noexcept
{
    Release(block);
}

void operator delete(void* block, usize, std::align_val_t) noexcept
{
    Release(block);
}

void operator delete[](void* block, usize, std::align_val_t) noexcept
{
    Release(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    Release(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    Release(block);
}

void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    Release(block);
}

void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    Release(block);
}
