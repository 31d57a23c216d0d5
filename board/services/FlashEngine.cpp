/*
 * Emulates the flash part with a file on a fixed disk and offers the operations that write and
 * check it. Program takes the image named by the engine's data fields, steps past a capsule head
 * if there is one, checks the seal and writes the whole part in steps. FlashWrite writes single
 * ranges of blocks without looking at a seal, and Verify checks an image without writing. Both
 * writers open the file anew for each call.
 */
#include "board/services/FlashEngine.h"

#include <cstring>

#include "board/DebugLog.h"
#include "board/services/Sha256.h"
#include "core/support/ByteReader.h"
#include "core/support/File.h"
#include "core/support/Protocols.h"
#include "platform/UpdateEngine.h"
#include "uefi/BlockIo.h"
#include "uefi/SimpleFileSystem.h"

namespace {

constexpr char SealSignature[8] = {'T', 'V', 'X', 'S', 'E', 'A', 'L', '1'};
constexpr Guid CapsuleGuid = "4A3CA68B-7723-48FB-803D-578CC1FEC44D"_guid;
constexpr usize ProgramSteps = 16;
constexpr u8 FirmwareUpdateKind = 1;

// Packed because the 16-bit offset follows at byte 28 with nothing after it; natural alignment
// would pad the size to 32.
struct [[gnu::packed]] CapsuleHead {
    Guid guid;
    u32 headerSize;
    u32 flags;
    u32 imageSize;
    u16 romOffset;
};
static_assert(sizeof(CapsuleHead) == 30);

// The part's contents: the file, made and filled with erased bytes when it is missing or short.
Result<File> OpenFlashFile()
{
    for (const EfiHandle volume : TRY(LocateHandles(EfiSimpleFileSystemProtocol::Id))) {
        const auto* blocks = FindProtocol<EfiBlockIoProtocol>(volume);
        // Removable volumes are passed over, and so are those without block information. The first
        // volume left is the one used: an error on it ends the search.
        if (!blocks || !blocks->media || blocks->media->removableMedia)
            continue;
        const File root = TRY(File::OpenVolume(volume));
        File flash = TRY(root.Create(FlashFileName));
        const u64 size = TRY(flash.Info()).size;
        // Only the missing tail is filled, so what the file already holds is kept. 0xFF is what
        // erased flash reads as.
        if (size < FlashSize) {
            auto erased = TRY(Buffer::Allocate(FlashSize - size));
            std::memset(erased.data(), 0xFF, erased.size());
            TRY(flash.Seek(size));
            TRY(flash.Write(erased.AsBytes()));
        }
        return flash;
    }
    return Error(EFI_NOT_FOUND);
}

EFI_STATUS WriteFlash(const File& flash, usize offset, Bytes data)
{
    TRY(flash.Seek(offset));
    return flash.Write(data);
}

// Declared ahead because the engine's initialiser names these functions, while their bodies use
// the engine and the context.
EFI_STATUS EFIAPI FlashWrite(FlashWriteContextProtocol* context, const u8* source, usize blocks, u64 flashAddress,
                             u64* result, usize blocksAgain);
EFI_STATUS EFIAPI Program();
EFI_STATUS EFIAPI Verify(u8** image, u64* result);

constinit FlashWriteContextProtocol writeContext{.revision = 1};

// The setup driver fills the other operations and the data fields.
constinit UpdateEngineProtocol engine{.FlashWrite = FlashWrite, .Program = Program, .Verify = Verify};

EFI_STATUS EFIAPI FlashWrite(FlashWriteContextProtocol* context, const u8* source, usize blocks, u64 flashAddress,
                             u64* result, usize blocksAgain)
{
    // The context must be the very object published here, and the block count must be given twice
    // alike. Addresses are those of the mapped part, so one below FlashBase would wrap in the
    // subtraction that follows.
    if (context != &writeContext || !source || blocks != blocksAgain || flashAddress < FlashBase)
        return EFI_INVALID_PARAMETER;
    const u64 offset = flashAddress - FlashBase;
    // The count is bounded first, so the product cannot exceed FlashSize and the subtraction
    // cannot wrap. A write of the last block passes with an offset of exactly FlashSize less one
    // block.
    if (blocks > FlashSize / FlashBlockSize || offset > FlashSize - blocks * FlashBlockSize)
        return EFI_INVALID_PARAMETER;
    const File flash = TRY(OpenFlashFile());
    const EFI_STATUS status = WriteFlash(flash, static_cast<usize>(offset), {source, blocks * FlashBlockSize});
    // The result is 0 for success and 1 for a failed write; calls turned away earlier leave it
    // untouched.
    if (result)
        *result = Succeeded(status) ? 0 : 1;
    BoardLog("flash engine: wrote %d blocks at %lx: %r", blocks, flashAddress, status);
    return status;
}

// The ROM image that the data fields name: a capsule's inner image, or the image itself.
Result<Bytes> ImageToProgram()
{
    if (!engine.image)
        return Error(EFI_INVALID_PARAMETER);
    Guid guid;
    // Copied out rather than read in place, since the image pointer need not be aligned for these
    // types.
    std::memcpy(&guid, engine.image, sizeof(guid));
    if (guid != CapsuleGuid)
        return Bytes(engine.image, FlashSize);
    CapsuleHead head;
    std::memcpy(&head, engine.image, sizeof(head));
    // The order matters: imageSize is known to reach romOffset before the two are subtracted, so
    // the unsigned difference cannot wrap. What remains must hold a whole part.
    if (head.headerSize < sizeof(head) || head.romOffset < sizeof(head) || head.imageSize < head.romOffset ||
        head.imageSize - head.romOffset < FlashSize)
        return Error(EFI_COMPROMISED_DATA);
    return Bytes(engine.image + head.romOffset, FlashSize);
}

EFI_STATUS EFIAPI Program()
{
    const Bytes rom = TRY(ImageToProgram());
    // Checked before the file is opened, so a refused image leaves the part as it was.
    if (!HasSoundSeal(rom)) {
        BoardLog("flash engine: the image's seal does not match; nothing written");
        return EFI_SECURITY_VIOLATION;
    }
    const File flash = TRY(OpenFlashFile());
    if (engine.ShowProgressPopup)
        engine.ShowProgressPopup(engine.title, nullptr, FirmwareUpdateKind);
    BoardLog("flash engine: writing the part");
    const usize step = FlashSize / ProgramSteps;
    for (usize i = 0; i < ProgramSteps; ++i) {
        TRY(WriteFlash(flash, i * step, rom.subspan(i * step, step)));
        // Both callbacks are optional. The percentage rounds down: the 16 steps report 6, 12, 18
        // and so on up to exactly 100.
        if (engine.SetProgressPercent)
            engine.SetProgressPercent(static_cast<u32>((i + 1) * 100 / ProgramSteps));
    }
    TRY(flash.Flush());
    BoardLog("flash engine: programmed %s", engine.path ? engine.path : u"an image in memory");
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Verify(u8** image, u64* result)
{
    if (!image || !*image)
        return EFI_INVALID_PARAMETER;
    // The pointer must lead to FlashSize bytes of bare ROM image; unlike Program, this does not
    // step past a capsule head.
    const bool sound = HasSoundSeal({*image, FlashSize});
    if (result)
        *result = sound ? 0 : 1;
    BoardLog("flash engine: image %a", sound ? "accepted" : "refused");
    return sound ? EFI_SUCCESS : EFI_SECURITY_VIOLATION;
}

}  // namespace

// The seal fills the last bytes of the image, and its digest covers everything before it. Any
// other size is refused first, which keeps the offsets below in range.
bool HasSoundSeal(Bytes rom)
{
    if (rom.size() != FlashSize)
        return false;
    const auto seal = ReadAt<ImageSeal>(rom, FlashSize - sizeof(ImageSeal));
    return seal && std::memcmp(seal->signature, SealSignature, sizeof(SealSignature)) == 0 &&
           seal->digest == Sha256(rom.first(FlashSize - sizeof(ImageSeal)));
}

EFI_STATUS InstallFlashEngine()
{
    // What an earlier boot stored in it is gone with that boot.
    engine = UpdateEngineProtocol{.FlashWrite = FlashWrite, .Program = Program, .Verify = Verify};
    // The context goes out before the engine, because FlashWrite accepts no other.
    TRY(InstallProtocolOnce(writeContext));
    return InstallProtocolOnce(engine);
}
