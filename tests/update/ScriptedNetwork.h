// A network client for the tests that answers the internet update's requests as a scripted HTTP peer: a reply for
// each path, an expected length for the header request, and failures at a chosen step. It counts what the update
// opened and closed, so that a test sees that every path out releases them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/support/Pool.h"
#include "platform/NetworkClient.h"
#include "update/flash/FlashScreens.h"

struct ScriptedNetwork {
    // What the peer answers.
    std::map<std::string, std::string> bodies;  // By the path of the request line.
    EFI_STATUS connectStatus = EFI_SUCCESS;
    u32 connectFailsAt = 0;  // The connect of this number (1 the first) fails; 0 none.
    u32 cutBodyBy = 0;       // The streamed body arrives this many bytes short.
    u32 chunkSize = 4096;
    bool chooseServer = false;  // Whether the selector names a server; else the built-in default is used.
    std::string chosenHost = "mirror.example";
    std::string chosenPrefix;
    u32 chosenAddress = 0x0A02000A;

    // What the update did.
    std::vector<std::string> requests;
    std::vector<u32> connectedTo;
    int initialised = 0, shutDown = 0, socketsOpened = 0, socketsClosed = 0, connects = 0, disconnects = 0;
    int freedBuffers = 0;
    std::u16string shownWhileStreaming;                       // What the progress popup said while the body arrived.
    std::vector<u32> barWhileConnecting, barWhileCompleting;  // Where the progress bar stood at each.

    static ScriptedNetwork*& Current()
    {
        static ScriptedNetwork* current = nullptr;
        return current;
    }

    static std::string PathOf(const std::string& request)
    {
        const usize start = request.find(' ') + 1;
        return request.substr(start, request.find(' ', start) - start);
    }

    static std::string Header(usize length)
    {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
    }
};

inline const NetworkClientProtocol ScriptedNetworkClient{
    .Initialize =
        [](void** context) EFIAPI {
            ++ScriptedNetwork::Current()->initialised;
            *context = ScriptedNetwork::Current();
            return EFI_SUCCESS;
        },
    .Shutdown =
        [](void*) EFIAPI {
            ++ScriptedNetwork::Current()->shutDown;
            return EFI_SUCCESS;
        },
    .OpenSocket =
        [](void*, void** socket) EFIAPI {
            ++ScriptedNetwork::Current()->socketsOpened;
            *socket = reinterpret_cast<void*>(usize{0x50C});
            return EFI_SUCCESS;
        },
    .CloseSocket =
        [](void*, void*) EFIAPI {
            ++ScriptedNetwork::Current()->socketsClosed;
            return EFI_SUCCESS;
        },
    .Connect =
        [](void*, void*, u32 address, u16 port) EFIAPI {
            ScriptedNetwork& net = *ScriptedNetwork::Current();
            ++net.connects;
            net.barWhileConnecting.push_back(ProgressPopupPercent());
            if (port != 80 || Failed(net.connectStatus) || net.connects == static_cast<int>(net.connectFailsAt))
                return Failed(net.connectStatus) ? net.connectStatus : EFI_TIMEOUT;
            net.connectedTo.push_back(address);
            return EFI_SUCCESS;
        },
    .CompleteConnection =
        [](void*, void*) EFIAPI {
            ScriptedNetwork::Current()->barWhileCompleting.push_back(ProgressPopupPercent());
            return EFI_SUCCESS;
        },
    .Disconnect =
        [](void*, void*) EFIAPI {
            ++ScriptedNetwork::Current()->disconnects;
            return EFI_SUCCESS;
        },
    .reserved = {},
    .Request =
        [](void*, void*, const char* request, char** reply, TransferRecord* record, TransferCallback progress) EFIAPI {
            ScriptedNetwork& net = *ScriptedNetwork::Current();
            net.requests.emplace_back(request);
            const auto body = net.bodies.find(ScriptedNetwork::PathOf(request));
            if (body == net.bodies.end())
                return EFI_NOT_FOUND;
            const std::string whole = ScriptedNetwork::Header(body->second.size()) + body->second;
            auto buffer = Buffer::CopyOf(std::span(reinterpret_cast<const u8*>(whole.c_str()), whole.size() + 1));
            if (!buffer)
                return EFI_OUT_OF_RESOURCES;
            record->headerLength = static_cast<u32>(whole.size() - body->second.size());
            record->contentLength = static_cast<u32>(body->second.size());
            record->received = static_cast<u32>(whole.size());
            progress(record);
            *reply = reinterpret_cast<char*>(buffer->Release());
            return EFI_SUCCESS;
        },
    .RequestHeader =
        [](void*, void*, const char* request, TransferRecord* record) EFIAPI {
            ScriptedNetwork& net = *ScriptedNetwork::Current();
            net.requests.emplace_back(request);
            const auto body = net.bodies.find(ScriptedNetwork::PathOf(request));
            if (body == net.bodies.end())
                return EFI_NOT_FOUND;
            record->expectedLength = static_cast<u32>(body->second.size());
            return EFI_SUCCESS;
        },
    .RequestStreamed =
        [](void*, void*, const char* request, TransferRecord* record, TransferCallback progress, TransferCallback data)
            EFIAPI {
                ScriptedNetwork& net = *ScriptedNetwork::Current();
                net.requests.emplace_back(request);
                const auto body = net.bodies.find(ScriptedNetwork::PathOf(request));
                if (body == net.bodies.end())
                    return EFI_NOT_FOUND;
                const std::string header = ScriptedNetwork::Header(body->second.size());
                const std::string whole = header + body->second.substr(0, body->second.size() - net.cutBodyBy);
                record->headerLength = static_cast<u32>(header.size());
                record->contentLength = static_cast<u32>(body->second.size());
                net.shownWhileStreaming = ProgressPopupMessage();
                // Each piece goes in a buffer of the client's; the last one stays for the caller to free.
                for (usize at = 0; at < whole.size(); at += net.chunkSize) {
                    if (record->latestData != 0)
                        FreePool(reinterpret_cast<void*>(static_cast<usize>(record->latestData)));
                    const usize length = std::min<usize>(net.chunkSize, whole.size() - at);
                    auto piece = Buffer::CopyOf(std::span(reinterpret_cast<const u8*>(whole.data() + at), length));
                    record->latestData = reinterpret_cast<usize>(piece->Release());
                    record->latestLength = static_cast<u32>(length);
                    record->received = static_cast<u32>(at + length);
                    data(record);
                    progress(record);
                }
                record->bodyReceived = static_cast<u32>(whole.size() - header.size());
                return EFI_SUCCESS;
            },
};

inline const DownloadServerProtocol ScriptedDownloadServer{
    .ChooseServer =
        [](NetworkClientProtocol*, void*, void*, char* host, char* prefix, u32* address) EFIAPI {
            ScriptedNetwork& net = *ScriptedNetwork::Current();
            if (!net.chooseServer)
                return EFI_NOT_FOUND;
            std::snprintf(host, 32, "%s", net.chosenHost.c_str());
            std::snprintf(prefix, 32, "%s", net.chosenPrefix.c_str());
            *address = net.chosenAddress;
            return EFI_SUCCESS;
        },
};
