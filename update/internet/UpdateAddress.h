// The servers' IPv4 addresses, which are settings of the build, as the network client takes them.
#pragma once

#include <string_view>

#include "uefi/Types.h"

// "192.0.2.80" as the four bytes in dotted order, the first in the lowest byte; 0 for a text that is no address.
constexpr u32 ParseIpv4Address(std::string_view text)
{
    u32 address = 0;
    u32 part = 0;
    u32 digits = 0;
    u32 parts = 0;
    for (usize i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '.') {
            if (digits == 0 || part > 255 || parts == 4)
                return 0;
            address |= part << (8 * parts++);
            part = digits = 0;
        } else if (text[i] >= '0' && text[i] <= '9' && digits < 3) {
            part = part * 10 + static_cast<u32>(text[i] - '0');
            ++digits;
        } else {
            return 0;
        }
    }
    return parts == 4 ? address : 0;
}
static_assert(ParseIpv4Address("192.0.2.80") == 0x500200C0 && ParseIpv4Address("1.2.3") == 0);
