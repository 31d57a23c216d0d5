// The global operator new and delete of the hosted tests.
//
// In the images, `new (std::nothrow)` takes from the firmware's pool and fails when the pool does (runtime/Memory.cpp).
// Here it does the same while a boot of the driver's runs: the running machine's pool counts the block and fails it
// when told to, so that a test sees every object of the driver's that cannot be made. Outside such a boot (after
// Machine::Attach() too), and on another thread, it is the host's. The throwing forms are the host's always: in the
// images they fall back on a reserve of their own.
//
// Every form is replaced, so that delete can tell the pool's blocks from the host's: the host's are malloc's.
// The array forms stay the host's too: the bytes that an earlier load left are kept in one beyond the boot's end.

#include <cstdlib>
#include <new>

#include "tests/firmware/Machine.h"

namespace {

constexpr usize DefaultAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

// While the pool itself allocates or frees, what it frees is its own bookkeeping, which is the host's.
constinit bool inPool = false;

void* HostAllocate(usize size, usize alignment)
{
    void* block = nullptr;
    if (posix_memalign(&block, alignment < sizeof(void*) ? sizeof(void*) : alignment, size ? size : 1) != 0)
        return nullptr;
    return block;
}

void* HostAllocateOrThrow(usize size, usize alignment)
{
    if (void* block = HostAllocate(size, alignment))
        return block;
    throw std::bad_alloc();
}

void* AllocateObject(usize size, usize alignment)
{
    hosted::PoolMemory* pool = inPool ? nullptr : hosted::Machine::BootPool(false);
    if (!pool)
        return HostAllocate(size, alignment);
    inPool = true;
    void* block = pool->AllocateObject(size, alignment < DefaultAlignment ? DefaultAlignment : alignment);
    inPool = false;
    return block;
}

void Release(void* block)
{
    if (!block)
        return;
    if (hosted::PoolMemory* pool = inPool ? nullptr : hosted::Machine::BootPool(true)) {
        inPool = true;
        const bool freed = pool->FreeObject(block);
        inPool = false;
        if (freed)
            return;
    }
    std::free(block);
}

usize AlignmentOf(std::align_val_t alignment)
{
    return static_cast<usize>(alignment);
}

}  // namespace

void* operator new(usize size)
{
    return HostAllocateOrThrow(size, DefaultAlignment);
}

void* operator new[](usize size)
{
    return HostAllocateOrThrow(size, DefaultAlignment);
}

void* operator new(usize size, std::align_val_t alignment)
{
    return HostAllocateOrThrow(size, AlignmentOf(alignment));
}

void* operator new[](usize size, std::align_val_t alignment)
{
    return HostAllocateOrThrow(size, AlignmentOf(alignment));
}

void* operator new(usize size, const std::nothrow_t&) noexcept
{
    return AllocateObject(size, DefaultAlignment);
}

void* operator new(usize size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateObject(size, AlignmentOf(alignment));
}

void* operator new[](usize size, const std::nothrow_t&) noexcept
{
    return HostAllocate(size, DefaultAlignment);
}

void* operator new[](usize size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return HostAllocate(size, AlignmentOf(alignment));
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

// The blocks of a boot that ended are poisoned, so that a stale pointer into them is caught; the objects among them
// still hold the memory that they point to.
extern "C" const char* __lsan_default_options()
{
    return "use_poisoned=1";
}
