#include "board/services/TcpConnection.h"

#include "board/DebugLog.h"
#include "board/services/NetworkSettings.h"
#include "core/support/Firmware.h"
#include "core/support/Protocols.h"

namespace {

constexpr Duration ConnectLimit = Seconds(10);
constexpr Duration TransferLimit = Seconds(20);
// DHCP, or the check of a fixed address, takes its time after the interface is configured.
constexpr Duration AddressLimit = Seconds(15);

void EFIAPI MarkDone(EfiEvent, void* context)
{
    *static_cast<bool*>(context) = true;
}

EfiIp4Config2Protocol* InterfaceConfiguration()
{
    for (const EfiHandle handle : HandlesWith<EfiTcp4ServiceBindingProtocol>()) {
        if (auto* config = FindProtocol<EfiIp4Config2Protocol>(handle))
            return config;
    }
    return nullptr;
}

}  // namespace

void ConfigureNetworkInterface()
{
    static constinit bool configured = false;
    EfiIp4Config2Protocol* config = InterfaceConfiguration();
    if (configured || !config)
        return;
    configured = true;
    const NetworkSettings settings = ReadNetworkSettings();
    Ip4Config2Policy current = Ip4Config2Policy::Static;
    usize size = sizeof(current);
    const bool known = Succeeded(config->GetData(config, Ip4Config2DataType::Policy, &size, &current));
    if (settings.UsesDhcp()) {
        constexpr Ip4Config2Policy dhcp = Ip4Config2Policy::Dhcp;
        if (!known || current != dhcp)
            BoardLog("network: DHCP: %r", config->SetData(config, Ip4Config2DataType::Policy, sizeof(dhcp), &dhcp));
        return;
    }
    constexpr Ip4Config2Policy fixed = Ip4Config2Policy::Static;
    config->SetData(config, Ip4Config2DataType::Policy, sizeof(fixed), &fixed);
    const EfiIp4Config2ManualAddress manual{settings.address, settings.subnetMask};
    // The address is checked on the link before it is taken: EFI_NOT_READY says that the check goes on.
    const EFI_STATUS address = config->SetData(config, Ip4Config2DataType::ManualAddress, sizeof(manual), &manual);
    const EFI_STATUS gateway =
        config->SetData(config, Ip4Config2DataType::Gateway, sizeof(settings.gateway), &settings.gateway);
    BoardLog("network: fixed address %d.%d.%d.%d: %r, gateway %r", settings.address[0], settings.address[1],
             settings.address[2], settings.address[3], address, gateway);
}

TcpConnection::~TcpConnection()
{
    Disconnect();
}

EFI_STATUS TcpConnection::Open()
{
    ConfigureNetworkInterface();
    auto services = HandlesWith<EfiTcp4ServiceBindingProtocol>();
    if (services.empty()) {
        // The TCP driver binds to an interface once its IP layer stands, which the boot phase's connections may have
        // left for a later round.
        for (const EfiHandle handle : HandlesWith<EfiIp4ServiceBindingProtocol>())
            BootServices().ConnectController(handle, nullptr, nullptr, true);
        services = HandlesWith<EfiTcp4ServiceBindingProtocol>();
    }
    for (const EfiHandle handle : services) {
        service_ = FindProtocol<EfiTcp4ServiceBindingProtocol>(handle);
        if (service_ && Succeeded(CreateChild()))
            return EFI_SUCCESS;
    }
    service_ = nullptr;
    BoardLog("network: no interface offers TCP");
    return EFI_NOT_FOUND;
}

// Each connection has a child of its own: one that was closed keeps the state of its last connection for a while.
EFI_STATUS TcpConnection::CreateChild()
{
    EfiHandle child = nullptr;
    TRY(service_->CreateChild(service_, &child));
    auto* tcp = FindProtocol<EfiTcp4Protocol>(child);
    if (!tcp) {
        service_->DestroyChild(service_, child);
        return EFI_UNSUPPORTED;
    }
    child_ = child;
    tcp_ = tcp;
    return EFI_SUCCESS;
}

EFI_STATUS TcpConnection::Wait(EfiTcp4CompletionToken& token, const bool& done, Duration limit)
{
    auto timer = TRY(StartTimerEvent(TimerType::Relative, limit));
    while (!done) {
        tcp_->Poll(tcp_);
        if (timer.Check()) {
            tcp_->Cancel(tcp_, &token);
            return EFI_TIMEOUT;
        }
    }
    return token.status;
}

EFI_STATUS TcpConnection::Connect(u32 address, u16 port)
{
    if (!service_)
        return EFI_NOT_STARTED;
    Disconnect();
    if (!tcp_)
        TRY(CreateChild());
    EfiTcp4ConfigData config{};
    config.timeToLive = 64;
    config.accessPoint.useDefaultAddress = true;
    config.accessPoint.remoteAddress = {static_cast<u8>(address), static_cast<u8>(address >> 8),
                                        static_cast<u8>(address >> 16), static_cast<u8>(address >> 24)};
    config.accessPoint.remotePort = port;
    config.accessPoint.activeFlag = true;
    // Until the interface has its address the configuration answers EFI_NO_MAPPING.
    auto timer = TRY(StartTimerEvent(TimerType::Relative, AddressLimit));
    EFI_STATUS configured = tcp_->Configure(tcp_, &config);
    while (configured == EFI_NO_MAPPING && !timer.Check()) {
        Stall(Milliseconds(50));
        configured = tcp_->Configure(tcp_, &config);
    }
    if (Failed(configured))
        return configured;
    configured_ = true;

    bool done = false;
    auto event = TRY(Event::CreatePlain(EventType::NotifySignal, Tpl::Callback, MarkDone, &done));
    EfiTcp4CompletionToken token{event.Handle(), EFI_SUCCESS};
    TRY(tcp_->Connect(tcp_, &token));
    TRY(Wait(token, done, ConnectLimit));
    connected_ = true;
    return EFI_SUCCESS;
}

EFI_STATUS TcpConnection::Send(std::span<const u8> data)
{
    if (!connected_)
        return EFI_NOT_STARTED;
    while (!data.empty()) {
        const usize length = std::min<usize>(data.size(), 0x10000);
        bool done = false;
        auto event = TRY(Event::CreatePlain(EventType::NotifySignal, Tpl::Callback, MarkDone, &done));
        EfiTcp4TransmitData transmit{};
        transmit.push = true;
        transmit.dataLength = static_cast<u32>(length);
        transmit.fragmentCount = 1;
        transmit.fragmentTable[0] = {static_cast<u32>(length), const_cast<u8*>(data.data())};
        EfiTcp4IoToken token{{event.Handle(), EFI_SUCCESS}, {}};
        token.packet.txData = &transmit;
        TRY(tcp_->Transmit(tcp_, &token));
        TRY(Wait(token.completionToken, done, TransferLimit));
        data = data.subspan(length);
    }
    return EFI_SUCCESS;
}

Result<usize> TcpConnection::Receive(std::span<u8> into)
{
    if (!connected_)
        return Error(EFI_NOT_STARTED);
    bool done = false;
    auto event = TRY(Event::CreatePlain(EventType::NotifySignal, Tpl::Callback, MarkDone, &done));
    EfiTcp4ReceiveData receive{};
    receive.dataLength = static_cast<u32>(std::min<usize>(into.size(), 0x10000));
    receive.fragmentCount = 1;
    receive.fragmentTable[0] = {receive.dataLength, into.data()};
    EfiTcp4IoToken token{{event.Handle(), EFI_SUCCESS}, {}};
    token.packet.rxData = &receive;
    const EFI_STATUS queued = tcp_->Receive(tcp_, &token);
    if (queued == EFI_CONNECTION_FIN)
        return Error(EFI_END_OF_FILE);
    TRY(queued);
    const EFI_STATUS received = Wait(token.completionToken, done, TransferLimit);
    if (received == EFI_CONNECTION_FIN)
        return Error(EFI_END_OF_FILE);
    TRY(received);
    return usize{receive.dataLength};
}

void TcpConnection::Disconnect()
{
    if (connected_) {
        bool done = false;
        if (auto event = Event::CreatePlain(EventType::NotifySignal, Tpl::Callback, MarkDone, &done)) {
            EfiTcp4CloseToken token{{event->Handle(), EFI_SUCCESS}, false};
            if (Succeeded(tcp_->Close(tcp_, &token)))
                Wait(token.completionToken, done, Seconds(2));
        }
    }
    connected_ = false;
    if (configured_)
        tcp_->Configure(tcp_, nullptr);
    configured_ = false;
    if (child_)
        service_->DestroyChild(service_, child_);
    child_ = nullptr;
    tcp_ = nullptr;
}
