// One TCP connection over the firmware's TCP4, for the board's network and mail clients: a child of the first network
// interface's TCP4 service, configured with the interface's default address, and waited on by polling, with a time
// limit on every step. The interface gets its address from the settings in "NetConfigData" (DHCP or a fixed one).
#pragma once

#include <span>

#include "core/support/Event.h"
#include "core/support/Pool.h"
#include "uefi/Tcp4.h"

class TcpConnection {
public:
    TcpConnection() = default;
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;
    ~TcpConnection();

    // A child of the TCP4 service; EFI_NOT_FOUND when the machine has no network.
    EFI_STATUS Open();
    // `address` in dotted order, the first byte in the lowest. Waits for the interface's address first.
    EFI_STATUS Connect(u32 address, u16 port);
    bool Connected() const { return connected_; }
    EFI_STATUS Send(std::span<const u8> data);
    // Some bytes, at most what fits; EFI_END_OF_FILE once the peer closed and everything was read.
    Result<usize> Receive(std::span<u8> into);
    // Ends the connection; another Connect may follow.
    void Disconnect();

private:
    EFI_STATUS CreateChild();
    EFI_STATUS Wait(EfiTcp4CompletionToken& token, const bool& done, Duration limit);

    EfiServiceBindingProtocol* service_ = nullptr;
    EfiHandle child_ = nullptr;
    EfiTcp4Protocol* tcp_ = nullptr;
    bool connected_ = false;
    bool configured_ = false;
};

// The interface's address as the settings give it; done once a boot, before the first connection.
void ConfigureNetworkInterface();
