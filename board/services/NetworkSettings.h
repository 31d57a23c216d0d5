// The board's network settings, the 106 bytes of "NetConfigData" that its network client owns: how the interface
// gets its address, and the download server that the user chose, if any. The update reads and writes them whole.
#pragma once

#include <array>
#include <cstddef>

#include "core/support/Nvram.h"
#include "uefi/Tcp4.h"

struct [[gnu::packed]] NetworkSettings {
    static constexpr u8 Dhcp = 0x01;

    u8 flags;
    Ipv4Address address;
    Ipv4Address subnetMask;
    Ipv4Address gateway;
    Ipv4Address dnsServer;
    u8 reserved1[3];
    // A download server of the user's; an empty host name leaves the choice to the update's default server.
    std::array<char, 32> downloadHost;
    std::array<char, 32> downloadPathPrefix;
    Ipv4Address downloadAddress;
    u8 reserved2[18];

    bool UsesDhcp() const { return (flags & Dhcp) != 0; }
};
static_assert(sizeof(NetworkSettings) == 106 && offsetof(NetworkSettings, downloadHost) == 20 &&
              offsetof(NetworkSettings, downloadAddress) == 84);

inline constexpr NvVariable NetConfigDataVariable{u"NetConfigData", "8F132913-6907-4192-A227-6CBCD7A50E6C"_guid};

// The stored settings; DHCP and no download server when there are none.
NetworkSettings ReadNetworkSettings();
