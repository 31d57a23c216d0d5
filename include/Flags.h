// Bit operations for scoped enums that are sets of flags.
#pragma once

#include <utility>

// Put FLAG_ENUM(Name); behind the enum's definition, at namespace scope.
#define FLAG_ENUM(Name) void DeclaredAsFlagEnum(Name)

template <typename E>
concept FlagEnum = requires(E flags) { DeclaredAsFlagEnum(flags); };

template <FlagEnum E>
constexpr E operator|(E a, E b)
{
    return static_cast<E>(std::to_underlying(a) | std::to_underlying(b));
}

template <FlagEnum E>
constexpr E operator&(E a, E b)
{
    return static_cast<E>(std::to_underlying(a) & std::to_underlying(b));
}

template <FlagEnum E>
constexpr E operator~(E a)
{
    return static_cast<E>(~std::to_underlying(a));
}

template <FlagEnum E>
constexpr E& operator|=(E& a, E b)
{
    return a = a | b;
}

template <FlagEnum E>
constexpr E& operator&=(E& a, E b)
{
    return a = a & b;
}

// Whether at least one of `wanted` is set.
template <FlagEnum E>
constexpr bool Has(E flags, E wanted)
{
    return (flags & wanted) != E{};
}

template <FlagEnum E>
constexpr E WithFlag(E flags, E flag, bool on)
{
    return on ? flags | flag : flags & ~flag;
}
