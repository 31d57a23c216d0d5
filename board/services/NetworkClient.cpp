#include "board/services/NetworkClient.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "board/DebugLog.h"
#include "board/services/NetworkSettings.h"
#include "board/services/TcpConnection.h"
#include "core/support/Protocols.h"
#include "platform/NetworkClient.h"

namespace {

// A reply's header must fit here; a longer one is refused.
constexpr usize MaxHeaderLength = 16384;
constexpr usize PieceSize = 32768;

struct ClientContext {
    u32 sockets = 0;
};

struct Socket {
    TcpConnection tcp;
};

struct ReplyHeader {
    u32 length = 0;         // With the empty line that ends it.
    u32 contentLength = 0;  // As the reply gives it.
    bool whole = false;     // The status is 200 and the length is given.
};

char FoldCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The value of a header field, found without regard to case at the start of a line.
std::optional<std::string_view> FieldValue(std::string_view header, std::string_view name)
{
    for (usize line = header.find("\r\n"); line != std::string_view::npos; line = header.find("\r\n", line + 2)) {
        const std::string_view rest = header.substr(line + 2);
        if (rest.size() <= name.size() || rest[name.size()] != ':')
            continue;
        if (!std::ranges::equal(rest.substr(0, name.size()), name,
                                [](char a, char b) { return FoldCase(a) == FoldCase(b); }))
            continue;
        std::string_view value = rest.substr(name.size() + 1);
        value = value.substr(0, value.find("\r\n"));
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        return value;
    }
    return std::nullopt;
}

ReplyHeader ParseReplyHeader(std::string_view header)
{
    ReplyHeader reply{static_cast<u32>(header.size())};
    const bool ok = header.starts_with("HTTP/1.") && header.size() > 12 && header.substr(8, 5) == " 200 ";
    const auto length = FieldValue(header, "content-length");
    const auto encoding = FieldValue(header, "transfer-encoding");
    if (!ok || !length || length->empty() || (encoding && *encoding != "identity"))
        return reply;
    u64 value = 0;
    for (const char c : *length) {
        if (c < '0' || c > '9')
            return reply;
        value = value * 10 + static_cast<u64>(c - '0');
        if (value > MaxTransferLength)
            return reply;
    }
    reply.contentLength = static_cast<u32>(value);
    reply.whole = true;
    return reply;
}

// Reads until the header is whole; `buffer` then holds the header and what of the body came with it.
Result<ReplyHeader> ReadReplyHeader(TcpConnection& tcp, Buffer& buffer, usize& filled)
{
    filled = 0;
    while (true) {
        const std::string_view text(reinterpret_cast<const char*>(buffer.data()), filled);
        if (const usize end = text.find("\r\n\r\n"); end != std::string_view::npos) {
            const ReplyHeader header = ParseReplyHeader(text.substr(0, end + 4));
            if (!header.whole)
                return Error(EFI_PROTOCOL_ERROR);
            return header;
        }
        if (filled == buffer.size())
            return Error(EFI_PROTOCOL_ERROR);
        filled += TRY(tcp.Receive(std::span(buffer.data() + filled, buffer.size() - filled)));
    }
}

EFI_STATUS SendRequest(Socket* socket, const char* request)
{
    if (!socket || !request)
        return EFI_INVALID_PARAMETER;
    const std::string_view text(request);
    return socket->tcp.Send(std::span(reinterpret_cast<const u8*>(text.data()), text.size()));
}

EFI_STATUS EFIAPI Initialize(void** context)
{
    if (!context)
        return EFI_INVALID_PARAMETER;
    *context = new (std::nothrow) ClientContext();
    return *context ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS EFIAPI Shutdown(void* context)
{
    delete static_cast<ClientContext*>(context);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI OpenSocket(void* context, void** socket)
{
    if (!context || !socket)
        return EFI_INVALID_PARAMETER;
    auto opened = std::unique_ptr<Socket>(new (std::nothrow) Socket());
    if (!opened)
        return EFI_OUT_OF_RESOURCES;
    TRY(opened->tcp.Open());
    ++static_cast<ClientContext*>(context)->sockets;
    *socket = opened.release();
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI CloseSocket(void*, void* socket)
{
    delete static_cast<Socket*>(socket);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Connect(void*, void* socket, u32 address, u16 port)
{
    if (!socket)
        return EFI_INVALID_PARAMETER;
    const EFI_STATUS status = static_cast<Socket*>(socket)->tcp.Connect(address, port);
    BoardLog("network: connect to %d.%d.%d.%d:%d: %r", address & 0xFF, (address >> 8) & 0xFF, (address >> 16) & 0xFF,
             address >> 24, port, status);
    return status;
}

EFI_STATUS EFIAPI CompleteConnection(void*, void* socket)
{
    return socket && static_cast<Socket*>(socket)->tcp.Connected() ? EFI_SUCCESS : EFI_NOT_READY;
}

EFI_STATUS EFIAPI Disconnect(void*, void* socket)
{
    if (socket)
        static_cast<Socket*>(socket)->tcp.Disconnect();
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Request(void*, void* socket, const char* request, char** reply, TransferRecord* record,
                          TransferCallback progress)
{
    if (!reply || !record)
        return EFI_INVALID_PARAMETER;
    TRY(SendRequest(static_cast<Socket*>(socket), request));
    TcpConnection& tcp = static_cast<Socket*>(socket)->tcp;
    auto first = TRY(Buffer::Allocate(MaxHeaderLength));
    usize filled = 0;
    const ReplyHeader header = TRY(ReadReplyHeader(tcp, first, filled));
    const usize total = usize{header.length} + header.contentLength;
    // The whole reply with a terminator, since the caller reads it as a text.
    auto whole = TRY(Buffer::Allocate(total + 1));
    usize have = std::min(filled, total);
    std::copy_n(first.data(), have, whole.data());
    *record = {header.length, header.contentLength, static_cast<u32>(have)};
    if (progress)
        progress(record);
    while (have < total) {
        have += TRY(tcp.Receive(std::span(whole.data() + have, total - have)));
        record->received = static_cast<u32>(have);
        if (progress)
            progress(record);
    }
    *reply = reinterpret_cast<char*>(whole.Release());
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI RequestHeader(void*, void* socket, const char* request, TransferRecord* record)
{
    if (!record)
        return EFI_INVALID_PARAMETER;
    TRY(SendRequest(static_cast<Socket*>(socket), request));
    auto first = TRY(Buffer::Allocate(MaxHeaderLength));
    usize filled = 0;
    const ReplyHeader header = TRY(ReadReplyHeader(static_cast<Socket*>(socket)->tcp, first, filled));
    // A reply to HEAD has no body, whatever length it names.
    if (filled != header.length)
        return EFI_PROTOCOL_ERROR;
    record->headerLength = header.length;
    record->expectedLength = header.contentLength;
    return EFI_SUCCESS;
}

// Hands a piece to the caller in a buffer of its own, which replaces the last one.
EFI_STATUS DeliverPiece(TransferRecord& record, Bytes piece, TransferCallback data)
{
    auto copy = TRY(Buffer::CopyOf(piece));
    if (record.latestData != 0)
        FreePool(reinterpret_cast<void*>(static_cast<usize>(record.latestData)));
    record.latestLength = static_cast<u32>(piece.size());
    record.latestData = reinterpret_cast<usize>(copy.Release());
    if (data)
        data(&record);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI RequestStreamed(void*, void* socket, const char* request, TransferRecord* record,
                                  TransferCallback progress, TransferCallback data)
{
    if (!record)
        return EFI_INVALID_PARAMETER;
    TRY(SendRequest(static_cast<Socket*>(socket), request));
    TcpConnection& tcp = static_cast<Socket*>(socket)->tcp;
    auto piece = TRY(Buffer::Allocate(std::max(MaxHeaderLength, PieceSize)));
    usize filled = 0;
    const ReplyHeader header = TRY(ReadReplyHeader(tcp, piece, filled));
    const usize total = usize{header.length} + header.contentLength;
    filled = std::min(filled, total);
    record->headerLength = header.length;
    record->contentLength = header.contentLength;
    record->received = static_cast<u32>(filled);
    record->bodyReceived = static_cast<u32>(filled - header.length);
    // The first piece begins with the header, as the caller expects.
    TRY(DeliverPiece(*record, std::span(piece.data(), filled), data));
    if (progress)
        progress(record);
    usize have = filled;
    while (have < total) {
        const usize got = TRY(tcp.Receive(std::span(piece.data(), std::min(piece.size(), total - have))));
        have += got;
        record->received = static_cast<u32>(have);
        record->bodyReceived = static_cast<u32>(have - header.length);
        TRY(DeliverPiece(*record, std::span(piece.data(), got), data));
        if (progress)
            progress(record);
    }
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ChooseServer(NetworkClientProtocol*, void*, void*, char* hostName, char* pathPrefix, u32* address)
{
    if (!hostName || !pathPrefix || !address)
        return EFI_INVALID_PARAMETER;
    const NetworkSettings settings = ReadNetworkSettings();
    const std::string_view host = FieldText(std::span<const char>(settings.downloadHost));
    if (host.empty())
        return EFI_NOT_FOUND;
    StoreText(std::span(hostName, 32), host);
    StoreText(std::span(pathPrefix, 32), FieldText(std::span<const char>(settings.downloadPathPrefix)));
    const Ipv4Address& a = settings.downloadAddress;
    *address = u32{a[0]} | u32{a[1]} << 8 | u32{a[2]} << 16 | u32{a[3]} << 24;
    return EFI_SUCCESS;
}

constexpr NetworkClientProtocol Client{
    .Initialize = Initialize,
    .Shutdown = Shutdown,
    .OpenSocket = OpenSocket,
    .CloseSocket = CloseSocket,
    .Connect = Connect,
    .CompleteConnection = CompleteConnection,
    .Disconnect = Disconnect,
    .reserved = {},
    .Request = Request,
    .RequestHeader = RequestHeader,
    .RequestStreamed = RequestStreamed,
};

constexpr DownloadServerProtocol Selector{ChooseServer};

}  // namespace

NetworkSettings ReadNetworkSettings()
{
    NetworkSettings settings{};
    if (const auto stored = ReadVariableRecord<NetworkSettings>(NetConfigDataVariable))
        return **stored;
    settings.flags = NetworkSettings::Dhcp;
    return settings;
}

EFI_STATUS InstallNetworkClient()
{
    if (!VariableExists(NetConfigDataVariable)) {
        const NetworkSettings defaults = ReadNetworkSettings();
        WriteVariable(NetConfigDataVariable, defaults);
    }
    TRY(InstallProtocolOnce(Client));
    return InstallProtocolOnce(Selector);
}
