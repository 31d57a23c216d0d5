// The platform's network client, through which the internet update speaks HTTP/1.1 to the update-information and
// download servers, and its download-server selector. Both are other drivers' services; the reference board provides
// them over the firmware's TCP. Contexts and sockets are the client's own values, passed back as they came.
#pragma once

#include <cstddef>

#include "uefi/Status.h"

// What a request hands to the client and the client to the callbacks, as the reply arrives.
struct [[gnu::packed]] TransferRecord {
    u32 headerLength;   // Bytes of the reply's header.
    u32 contentLength;  // Bytes of the reply's body.
    u32 received;       // Bytes received so far, the header included.
    u32 reserved;
    u32 expectedLength;  // The body's length as a header request found it.
    u32 bodyReceived;    // Body bytes that a streamed request received.
    u64 latestData;      // The client's buffer with the latest bytes; the caller frees it after a streamed request.
    u32 latestLength;    // Bytes in that buffer.
};
static_assert(sizeof(TransferRecord) == 36 && offsetof(TransferRecord, expectedLength) == 16 &&
              offsetof(TransferRecord, latestData) == 24 && offsetof(TransferRecord, latestLength) == 32);

using TransferCallback = void(EFIAPI*)(TransferRecord* record);

struct NetworkClientProtocol {
    static constexpr Guid Id = "7E0DDD3E-2C56-4F96-AC41-847A32894A6C"_guid;

    EFI_STATUS(EFIAPI* Initialize)(void** context);
    EFI_STATUS(EFIAPI* Shutdown)(void* context);
    EFI_STATUS(EFIAPI* OpenSocket)(void* context, void** socket);
    EFI_STATUS(EFIAPI* CloseSocket)(void* context, void* socket);
    // `address` holds the four bytes in dotted order, the first in the lowest byte.
    EFI_STATUS(EFIAPI* Connect)(void* context, void* socket, u32 address, u16 port);
    // Called right after a successful Connect; only then is the connection usable.
    EFI_STATUS(EFIAPI* CompleteConnection)(void* context, void* socket);
    EFI_STATUS(EFIAPI* Disconnect)(void* context, void* socket);
    void* reserved[3];
    // The whole reply, header and body, in a new pool buffer that the caller frees.
    EFI_STATUS(EFIAPI* Request)(void* context, void* socket, const char* request, char** reply, TransferRecord* record,
                                TransferCallback progress);
    // Only the reply's header: the body's length goes to `expectedLength`.
    EFI_STATUS(EFIAPI* RequestHeader)(void* context, void* socket, const char* request, TransferRecord* record);
    // The reply in pieces: `data` is called with each piece, the first of which begins with the header.
    EFI_STATUS(EFIAPI* RequestStreamed)(void* context, void* socket, const char* request, TransferRecord* record,
                                        TransferCallback progress, TransferCallback data);
};
static_assert(offsetof(NetworkClientProtocol, Request) == 80 && sizeof(NetworkClientProtocol) == 104);

// The length that a server may send the update with: what our buffers and the 32-bit record can hold.
inline constexpr u32 MaxTransferLength = 64u << 20;

struct DownloadServerProtocol {
    static constexpr Guid Id = "061D32D8-0453-4ADB-8E4E-4ACA9C9FC731"_guid;

    // The download server for this board: its host name and path prefix (NUL-terminated, in 32-byte buffers; the
    // prefix may be empty) and its address in dotted order. A failure leaves the built-in default server.
    EFI_STATUS(EFIAPI* ChooseServer)(NetworkClientProtocol* client, void* context, void* socket, char* hostName,
                                     char* pathPrefix, u32* address);
};
static_assert(sizeof(DownloadServerProtocol) == 8);
