// The platform's flash engine, which another firmware driver provides. The setup driver stores some of its own
// operations in it (so that the engine's screens look like ours while it programs), fills the data fields that name
// the image, and asks it to verify and to program. Its operations take no interface pointer.
#pragma once

#include <cstddef>

#include "uefi/Status.h"

// The engine's handle on the flash part; the setup driver only passes it on to FlashWrite.
struct FlashWriteContextProtocol {
    static constexpr Guid Id = "755B6596-6896-4BA3-B3DD-1C629FD1EA88"_guid;

    u64 revision;
};

// Flash writes count blocks of this size.
inline constexpr usize FlashBlockSize = 4096;
// The whole flash part, and where it is mapped.
inline constexpr usize FlashSize = 16 << 20;
inline constexpr u64 FlashBase = 0xFF000000;

struct UpdateEngineProtocol {
    static constexpr Guid Id = "A7661E7C-8503-44D6-90DA-AFF3C825A11E"_guid;

    // Filled by the setup driver.
    EFI_STATUS(EFIAPI* RunDiskUpdate)(bool meReflash);
    EFI_STATUS(EFIAPI* NoOperation)();
    EFI_STATUS(EFIAPI* ShowMessageBox)(const char16_t* title, const char16_t* message, u8 type, u8* result);
    EFI_STATUS(EFIAPI* ShowProgressPopup)(const char16_t* title, const char16_t* message, u8 kind);
    // The engine's. `blocks` is given twice; the result is the engine's own.
    EFI_STATUS(EFIAPI* FlashWrite)(FlashWriteContextProtocol* context, const u8* source, usize blocks, u64 flashAddress,
                                   u64* result, usize blocksAgain);
    // Filled by the setup driver.
    void(EFIAPI* SetProgressPercent)(u32 percent);
    // The engine's: programs what the data fields name.
    EFI_STATUS(EFIAPI* Program)();
    // The engine's: EFI_SUCCESS accepts a 16 MiB image. It may move *image.
    EFI_STATUS(EFIAPI* Verify)(u8** image, u64* result);
    void* unused[2];
    // The data fields.
    u8* image;
    const char16_t* title;
    const char16_t* path;  // Null when the image came from memory.
    u16 flags;
    u8 reserved[6];
    // Filled by the setup driver: a new pool string of the package in the current language; null for id 65535.
    char16_t*(EFIAPI* GetStringById)(HiiHandle package, u16 id);
};
static_assert(offsetof(UpdateEngineProtocol, FlashWrite) == 32 && offsetof(UpdateEngineProtocol, Verify) == 56);
static_assert(offsetof(UpdateEngineProtocol, image) == 80 && offsetof(UpdateEngineProtocol, title) == 88);
static_assert(offsetof(UpdateEngineProtocol, path) == 96 && offsetof(UpdateEngineProtocol, flags) == 104);
static_assert(offsetof(UpdateEngineProtocol, GetStringById) == 112 && sizeof(UpdateEngineProtocol) == 120);

// Flags that the engine receives.
namespace UpdateFlags {
inline constexpr u16 Quiet = 0x0001;  // From a utility request: no success box.
inline constexpr u16 RecoveryBootFlow = 0x1000;
}  // namespace UpdateFlags
