// One boot of the machine: fresh boot services, the system table that images are given, the images that run and how
// the boot ended. The machine keeps its NVRAM, disks and clock from one boot to the next.
#pragma once

#include <csetjmp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/firmware/DevicePathToText.h"
#include "tests/firmware/DisplayAdapter.h"
#include "tests/firmware/Events.h"
#include "tests/firmware/FirmwareVolumes.h"
#include "tests/firmware/GraphicsOutput.h"
#include "tests/firmware/HiiConfigRouting.h"
#include "tests/firmware/HiiDatabase.h"
#include "tests/firmware/HiiFont.h"
#include "tests/firmware/Pointers.h"
#include "tests/firmware/PoolMemory.h"
#include "tests/firmware/ProtocolDatabase.h"
#include "tests/firmware/SimpleFileSystem.h"
#include "tests/firmware/SimpleTextInput.h"
#include "tests/firmware/SimpleTextOutput.h"
#include "uefi/DxeServices.h"
#include "uefi/LoadedImage.h"
#include "uefi/StatusCode.h"
#include "uefi/SystemTable.h"
#include "uefi/TimerArch.h"
#include "uefi/WatchdogTimerArch.h"

namespace hosted {

class Fiber;
class Machine;

struct ReportedStatusCode {
    StatusCodeType type;
    StatusCodeValue value;
    u32 instance;
    Guid callerId;
    std::vector<u8> data;
};

using EntryPoint = EFI_STATUS(EFIAPI*)(EfiHandle image, EfiSystemTable* systemTable);

enum class BootEnd { Running, Reset, HandedOver };

class Boot {
public:
    explicit Boot(Machine& machine);
    ~Boot();
    Boot(const Boot&) = delete;
    Boot& operator=(const Boot&) = delete;

    // The boot whose services the tables lead to now.
    static Boot& Current();
    static bool Exists();

    Machine& machine;
    PoolMemory pool;
    Events events;
    ProtocolDatabase protocols;
    HiiDatabase hii{protocols};
    HiiFontService font{*this};
    HiiConfigRoutingService configRouting{*this};
    // The consoles: a display when the machine has one, the text console on it, and the keyboard.
    std::unique_ptr<DisplayAdapter> adapter;
    std::unique_ptr<Display> display;
    std::unique_ptr<TextConsole> console;
    Keyboard keyboard{events};
    std::unique_ptr<Mouse> mouse;
    std::unique_ptr<Tablet> tablet;
    FileSystemService files{*this};
    DevicePathToTextService pathText{pool};

    EfiSystemTable systemTable{};
    EfiBootServices bootServices{};
    EfiRuntimeServices runtimeServices{};

    // Images: natively linked entry points with an image handle and a Loaded Image protocol of their own, and
    // images loaded from bytes, which this firmware cannot run but hands the machine over to.
    struct Image {
        EfiHandle handle = nullptr;
        EfiLoadedImageProtocol loaded{};
        std::vector<u8> filePath;
        std::vector<u8> wholePath;
        std::vector<u8> bytes;
        EntryPoint entry = nullptr;
        bool started = false;
        bool resident = false;
        std::jmp_buf* exit = nullptr;
        Fiber* fiber = nullptr;
        EFI_STATUS exitStatus = EFI_SUCCESS;
    };
    EfiHandle CreateImage(EntryPoint entry, EfiHandle parent, EfiHandle device, std::vector<u8> filePath);
    Image* FindImage(EfiHandle handle);
    EFI_STATUS LoadImage(bool bootPolicy, EfiHandle parent, const EfiDevicePath* path, const void* source, usize size,
                         EfiHandle* image);
    EFI_STATUS StartImage(EfiHandle image, usize* exitDataSize, char16_t** exitData);
    EFI_STATUS Exit(EfiHandle image, EFI_STATUS status);
    EFI_STATUS UnloadImage(EfiHandle image);
    EFI_STATUS ExitBootServices(EfiHandle image, usize mapKey);
    bool HasResidentImage() const;
    void UnloadFromHandle(Image& image);

    EFI_STATUS InstallConfigurationTable(const Guid* guid, void* table);
    EFI_STATUS SetWatchdogTimer(usize seconds, u64 code);
    // In 100 ns units; zero disarms it.
    EFI_STATUS ArmWatchdog(u64 period);
    u64 watchdogPeriod = 0;
    EfiWatchdogTimerNotify watchdogHandler = nullptr;
    u64 timerPeriod = TimerTick.count();
    EFI_STATUS Stall(usize microseconds);
    u64 NextMonotonicCount() { return ++monotonicCount_; }

    // Firmware volumes and their dispatcher.
    EFI_STATUS ProcessFirmwareVolume(const void* header, usize size, EfiHandle* volume);
    EFI_STATUS Dispatch();
    const std::vector<std::unique_ptr<FirmwareVolume>>& Volumes() const { return volumes_; }

    std::vector<ReportedStatusCode> statusCodes;

    // How the boot ended, if it has.
    BootEnd end = BootEnd::Running;
    std::optional<ResetType> resetType;
    EFI_STATUS resetStatus = EFI_SUCCESS;
    std::vector<u8> handedOverTo;
    // The load options that the image which took over was started with.
    std::vector<u8> handedOverOptions;
    // Ends the boot where it stands: the code on the boot's fiber is abandoned, unwound by nothing.
    [[noreturn]] void End(BootEnd how);

    // Recomputes the table's CRC after a change.
    void Seal(EfiTableHeader& header);

private:
    void FillTables();
    void FillDxeServices();
    void BuildHobList();
    void InstallStatusCode();
    void InstallHii();
    void InstallConsoles();
    void InstallArchitecturalTimers();
    bool DependenciesMet(const VolumeFile& file) const;
    void StartDriverFile(FirmwareVolume& volume, const VolumeFile& file);

    std::vector<std::unique_ptr<Image>> images_;
    std::vector<EfiConfigurationTable> configuration_;
    EfiEvent watchdog_ = nullptr;
    u64 monotonicCount_ = 0;
    EfiDxeServices dxeServices_{};
    std::vector<u8> hobList_;
    EfiStatusCodeProtocol statusCode_{};
    std::vector<std::unique_ptr<FirmwareVolume>> volumes_;
    std::vector<const VolumeFile*> dispatched_;
    bool dispatching_ = false;
};

// The tables' entries, each in the file of its service.
void FillBootServices(EfiBootServices& table);
void FillRuntimeServices(EfiRuntimeServices& table);

}  // namespace hosted
