// The SMBus host controller protocol of the platform initialisation standard: only Execute is called.
#pragma once

#include "uefi/Status.h"

enum class SmbusOperation : u32 {
    QuickRead = 0,
    QuickWrite = 1,
    ReceiveByte = 2,
    SendByte = 3,
    ReadByte = 4,
    WriteByte = 5,
};

struct EfiSmbusHcProtocol {
    static constexpr Guid Id = "E49D33ED-513D-4634-B698-6F55AA751C1B"_guid;

    // `address` is the 7-bit slave address; `length` and `buffer` carry the data byte of a byte operation.
    EFI_STATUS(EFIAPI* Execute)(const EfiSmbusHcProtocol* self, usize address, usize command, SmbusOperation operation,
                                bool pecCheck, usize* length, void* buffer);
    void* ArpDevice;
    void* GetArpMap;
    void* Notify;
};
