// The scalar types, the calling convention and the GUID of the UEFI standard.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#define EFIAPI __attribute__((ms_abi))

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;
using usize = std::size_t;
static_assert(sizeof(usize) == 8 && sizeof(bool) == 1);

// Distinct opaque types, so that one kind of handle cannot be passed for another.
using EfiHandle = struct OpaqueHandle*;
using EfiEvent = struct OpaqueEvent*;
using HiiHandle = struct OpaqueHiiHandle*;

using StringId = u16;
using QuestionId = u16;
using FormId = u16;

// Packed, because stored records and IFR opcodes hold GUIDs at any offset.
struct [[gnu::packed]] Guid {
    u32 data1;
    u16 data2;
    u16 data3;
    std::array<u8, 8> data4;

    friend constexpr bool operator==(const Guid&, const Guid&) = default;
};
static_assert(sizeof(Guid) == 16);

// "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"_guid. A malformed text does not compile.
consteval Guid operator""_guid(const char* text, usize length)
{
    const auto hex = [text](usize at, usize digits) {
        u32 value = 0;
        for (usize i = at; i < at + digits; ++i) {
            const int digit = text[i] <= '9' ? text[i] - '0' : (text[i] | 0x20) - 'a' + 10;
            if (digit < 0 || digit > 15)
                __builtin_trap();
            value = value * 16 + static_cast<u32>(digit);
        }
        return value;
    };
    if (length != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        __builtin_trap();
    Guid guid{hex(0, 8), static_cast<u16>(hex(9, 4)), static_cast<u16>(hex(14, 4)), {}};
    for (usize i = 0; i < 8; ++i)
        guid.data4[i] = static_cast<u8>(hex(i < 2 ? 19 + 2 * i : 20 + 2 * i, 2));
    return guid;
}

struct EfiTime {
    u16 year;
    u8 month;
    u8 day;
    u8 hour;
    u8 minute;
    u8 second;
    u8 pad1;
    u32 nanosecond;
    i16 timeZone;
    u8 daylight;
    u8 pad2;
};
static_assert(sizeof(EfiTime) == 16);
