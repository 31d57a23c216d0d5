// Owners of boot-services pool memory. Whatever has a size that comes from outside or from the screen is allocated
// here, where running out of memory is an error that can be reported.
#pragma once

#include <memory>
#include <new>

#include "Result.h"
#include "core/support/Bytes.h"

// Null when the pool refuses. Prefer the owners below; these are for memory that is handed to the firmware.
void* AllocPool(usize size);
void* AllocZeroedPool(usize size);
void FreePool(const void* buffer);

struct PoolDeleter {
    void operator()(const void* buffer) const { FreePool(buffer); }
};

// Owns a buffer that the firmware allocated for us.
template <typename T>
using PoolPtr = std::unique_ptr<T, PoolDeleter>;

// An array of plain values on the pool. It converts to a span.
template <PlainValue T>
class PoolArray {
public:
    PoolArray() = default;
    PoolArray(PoolArray&& other) noexcept : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}
    PoolArray& operator=(PoolArray&& other) noexcept
    {
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    // Zero-filled.
    static Result<PoolArray> Allocate(usize count) { return AllocateWith(AllocZeroedPool, count); }
    static Result<PoolArray> AllocateUninitialized(usize count) { return AllocateWith(AllocPool, count); }

    static Result<PoolArray> CopyOf(std::span<const T> source)
    {
        auto copy = TRY(AllocateUninitialized(source.size()));
        CopyBytes(copy.AsBytes(), ElementBytes(source));
        return copy;
    }

    // Takes over an array that the firmware allocated.
    static PoolArray Adopt(T* data, usize count) { return PoolArray(data, count); }

    // Keeps the elements that fit and zeroes new ones. A failure changes nothing.
    EFI_STATUS Resize(usize count)
    {
        auto resized = TRY(Allocate(count));
        CopyBytes(resized.AsBytes(), AsBytes());
        *this = std::move(resized);
        return EFI_SUCCESS;
    }

    // Forgets the elements from `count` on, without allocating.
    void Truncate(usize count) { size_ = count < size_ ? count : size_; }

    // Hands the memory to someone who frees it with FreePool.
    T* Release()
    {
        size_ = 0;
        return data_.release();
    }

    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    usize size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* begin() { return data(); }
    T* end() { return data() + size_; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }
    T& operator[](usize index) { return data()[index]; }
    const T& operator[](usize index) const { return data()[index]; }

    MutableBytes AsBytes() { return {reinterpret_cast<u8*>(data()), size_ * sizeof(T)}; }
    Bytes AsBytes() const { return ElementBytes(*this); }

private:
    PoolArray(T* data, usize count) : data_(data), size_(count) {}

    static Result<PoolArray> AllocateWith(void* (*allocate)(usize), usize count)
    {
        if (count == 0)
            return PoolArray();
        usize size = 0;
        // An array of pointers is sized by its elements, which are pointers.
        // NOLINTNEXTLINE(bugprone-sizeof-expression)
        void* memory = __builtin_mul_overflow(count, sizeof(T), &size) ? nullptr : allocate(size);
        if (!memory)
            return Error(EFI_OUT_OF_RESOURCES);
        return PoolArray(static_cast<T*>(memory), count);
    }

    PoolPtr<T> data_;
    usize size_ = 0;
};

using Buffer = PoolArray<u8>;

// std::make_unique for objects whose absence can be reported, such as everything on the screen.
template <typename T, typename... Args>
Result<std::unique_ptr<T>> TryMake(Args&&... args)
{
    std::unique_ptr<T> object(new (std::nothrow) T(std::forward<Args>(args)...));
    if (!object)
        return Error(EFI_OUT_OF_RESOURCES);
    return object;
}
