// A driver image can be loaded again into memory where an earlier load of it ran: its globals then hold that load's
// objects, whose firmware and memory are gone with it. They are dropped, never used or freed again. Where the memory
// outlives the load (the hosted machine), the dropped bytes are kept in a block that stays allocated, so that what
// they point to is not taken for a leak.
#pragma once

#include <cstring>
#include <memory>
#include <utility>

#include "uefi/Types.h"

// Keeps `size` bytes of a dropped object for good; nothing when there is no memory for them.
void KeepLeftByEarlierLoad(const void* bytes, usize size);

// Drops what the global holds and constructs it afresh.
template <typename T>
void ForgetLeftByEarlierLoad(T& global)
{
    // A global as a fresh load constructs it holds nothing of an earlier one.
    alignas(T) unsigned char fresh[sizeof(T)];
    std::memset(fresh, 0, sizeof(T));
    T* const made = std::construct_at(reinterpret_cast<T*>(fresh));
    const bool holdsSomething = std::memcmp(made, &global, sizeof(T)) != 0;
    std::destroy_at(made);
    if (holdsSomething)
        KeepLeftByEarlierLoad(&global, sizeof(T));
    std::construct_at(&global);
}

// Drops the object that the pointer owns, unless it owns none.
template <typename T>
void ForgetLeftByEarlierLoad(std::unique_ptr<T>& owner)
{
    if (T* const left = owner.release())
        KeepLeftByEarlierLoad(&left, sizeof(T*));
}

// Drops the object that the global points to, and clears it.
template <typename T>
void ForgetLeftByEarlierLoad(T*& pointer)
{
    if (T* const left = std::exchange(pointer, nullptr))
        KeepLeftByEarlierLoad(&left, sizeof(T*));
}
