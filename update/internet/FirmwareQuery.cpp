#include "update/internet/FirmwareQuery.h"

#include <algorithm>

#include "BuildSettings.h"
#include "core/support/Format.h"
#include "core/support/Protocols.h"
#include "core/variables/Defaults.h"
#include "platform/BoardInfo.h"
#include "update/internet/FirmwareArchive.h"

namespace {

constinit TransferProgressDisplay progressDisplay = nullptr;

// The download that the data callback stores into, set only while the streamed request runs.
struct DownloadState {
    Buffer buffer;
    usize written = 0;
    u32 headerLength = 0;
};
constinit DownloadState* activeDownload = nullptr;

void EFIAPI ShowTransferProgress(TransferRecord* record)
{
    if (progressDisplay && record)
        progressDisplay(TransferPercent(*record));
}

// The latest piece, less the reply's header when this piece is the first to carry it; what lies beyond the buffer
// is dropped.
void EFIAPI StoreDownloadedBytes(TransferRecord* record)
{
    DownloadState* download = activeDownload;
    if (!download || !record || record->latestData == 0)
        return;
    Bytes piece(reinterpret_cast<const u8*>(static_cast<usize>(record->latestData)), record->latestLength);
    if (record->headerLength != download->headerLength) {
        download->headerLength = record->headerLength;
        piece = piece.subspan(std::min<usize>(record->headerLength, piece.size()));
    }
    const usize room = download->buffer.size() - download->written;
    const usize stored = std::min(room, piece.size());
    std::copy_n(piece.data(), stored, download->buffer.data() + download->written);
    download->written += stored;
}

std::string RequestText(std::string_view method, std::string_view path, std::string_view host)
{
    return FormatAsciiString("%a %a HTTP/1.1\r\nHost:%a\r\nConnection:Keep-Alive\r\n\r\n", method, path, host);
}

// The whole reply, once its header and body add up to what arrived.
Result<std::string> RequestWholeReply(const NetworkConnection& connection, const std::string& request)
{
    char* reply = nullptr;
    TransferRecord record{};
    const EFI_STATUS status = connection.client->Request(connection.context, connection.socket, request.c_str(), &reply,
                                                         &record, ShowTransferProgress);
    const PoolPtr<char> owned(reply);
    const u64 length = u64{record.headerLength} + record.contentLength;
    if (Failed(status) || !reply || length != record.received || length > MaxTransferLength)
        return Error(EFI_ABORTED);
    return std::string(reply, length);
}

}  // namespace

u32 TransferPercent(const TransferRecord& record)
{
    const u64 total = u64{record.headerLength} + record.contentLength;
    return total == 0 ? 0 : static_cast<u32>(std::min<u64>(u64{record.received} * 100 / total, 100));
}

void SetTransferProgressDisplay(TransferProgressDisplay display)
{
    progressDisplay = display;
}

UpdateRegion ReadUpdateRegion()
{
    const auto defaults = ReadVariableAlloc(Nv::StdDefaults);
    if (!defaults)
        return UpdateRegion::Normal;
    const std::string_view bytes(reinterpret_cast<const char*>(defaults->data()), defaults->size());
    constexpr std::string_view name = "PlatformLang";
    constexpr std::string_view chinese = "zh-chs";
    for (usize at = bytes.find(name); at != std::string_view::npos; at = bytes.find(name, at + 1)) {
        if (bytes.substr(std::min(at + 13, bytes.size())).starts_with(chinese))
            return UpdateRegion::China;
    }
    return UpdateRegion::Normal;
}

Result<LatestFirmware> QueryLatestFirmware(const NetworkConnection& connection, bool anyVersion)
{
    const UpdateRegion region = ReadUpdateRegion();
    // Without the board's description the model is unknown and the running version counts as 0.0.
    const auto* board = FindProtocol<BoardInfoProtocol>();
    const std::string model = board ? UrlEncodeAscii(FieldText(std::span(board->modelName))) : std::string();
    const std::string request =
        FormatAsciiString("GET /support/JexaUpdate.asp?Model=%a HTTP/1.1\r\nHost:%a\r\nConnection:Keep-Alive\r\n\r\n",
                          model, BuildSettings::UpdateInfoHost);
    const std::string reply = TRY(RequestWholeReply(connection, request));

    auto offer = ParseUpdateDescriptor(reply, region);
    auto description = ParseUpdateDescription(reply);
    if (!offer || !description)
        return Error(EFI_ABORTED);
    const EFI_STATUS newer =
        CompareOfferedVersion(offer->version, board ? board->majorVersion : 0, board ? board->minorVersion : 0);
    if (newer == EFI_ABORTED || (!anyVersion && Failed(newer)))
        return Error(newer);
    return LatestFirmware{std::move(*offer), std::move(*description)};
}

Result<Buffer> DownloadFirmwareArchive(const NetworkConnection& connection, std::string_view host,
                                       std::string_view path)
{
    TransferRecord record{};
    const std::string head = RequestText("HEAD", path, host);
    if (Failed(connection.client->RequestHeader(connection.context, connection.socket, head.c_str(), &record)) ||
        record.expectedLength == 0 || record.expectedLength > MaxTransferLength)
        return Error(EFI_ABORTED);

    DownloadState download;
    auto buffer = Buffer::AllocateUninitialized(record.expectedLength);
    if (!buffer)
        return Error(EFI_ABORTED);
    download.buffer = std::move(*buffer);
    record.headerLength = record.contentLength = record.received = record.latestLength = 0;
    record.latestData = 0;

    const std::string get = RequestText("GET", path, host);
    activeDownload = &download;
    const EFI_STATUS status = connection.client->RequestStreamed(connection.context, connection.socket, get.c_str(),
                                                                 &record, ShowTransferProgress, StoreDownloadedBytes);
    activeDownload = nullptr;
    if (record.latestData != 0)
        FreePool(reinterpret_cast<void*>(static_cast<usize>(record.latestData)));
    if (Failed(status) || record.bodyReceived != record.expectedLength || download.written != download.buffer.size())
        return Error(EFI_ABORTED);
    return UnzipFirstMember(download.buffer);
}
