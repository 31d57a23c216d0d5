// The global operator new and delete of the firmware images, on the firmware's pool.
//
// The throwing forms serve small strings and containers, which cannot report a failure: when the pool refuses they
// take from a reserve in the image, and only when that is gone too does the image stop. The nothrow forms serve what
// can report EFI_OUT_OF_RESOURCES instead (TryMake), so they leave the reserve to the others.

#include <new>

#include "core/support/Pool.h"
#include "runtime/Stop.h"

namespace {

// The pool aligns to 8 bytes; the compiler takes what operator new returns to be aligned to this.
constexpr usize DefaultAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

// Ahead of every block: where the memory under it starts, so that delete finds it whatever the alignment was, and
// the size taken from the reserve, or 0 for pool memory.
struct BlockHeader {
    u8* start;
    usize reserveSize;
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

// With a section to each global, the compiler gives zeroed ones room in the image file; this one goes where it needs
// none.
[[gnu::section(".bss")]] constinit Reserve reserve;

void* Place(u8* start, usize alignment, usize reserveSize)
{
    const auto address = (reinterpret_cast<uintptr_t>(start) + sizeof(BlockHeader) + alignment - 1) & ~(alignment - 1);
    auto* block = reinterpret_cast<u8*>(address);
    *reinterpret_cast<BlockHeader*>(block - sizeof(BlockHeader)) = {start, reserveSize};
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
    if (auto* start = static_cast<u8*>(AllocPool(total)))
        return Place(start, alignment, 0);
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
    else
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
