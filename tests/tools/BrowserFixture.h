// The devices that the system browser's tests give the board: a chipset of the test's own with the registers that
// the items read, and stand-ins for the SATA, USB and processor services, each filled by the test.
#pragma once

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "core/support/Firmware.h"
#include "core/support/Protocols.h"
#include "platform/CpuInfo.h"
#include "platform/SataDeviceInfo.h"
#include "platform/UsbDeviceTable.h"
#include "runtime/Hardware.h"
#include "uefi/PciIo.h"

namespace browser_testing {

// Memory-mapped registers by address; everything else reads all ones. The HD Audio codec answers the pin-sense verb
// of each jack that is plugged.
class TestChipset {
public:
    TestChipset()
    {
        current_ = this;
        Hardware::UseSimulatedChipset(&protocol_);
    }
    ~TestChipset()
    {
        Hardware::UseSimulatedChipset(nullptr);
        current_ = nullptr;
    }

    void Set32(u64 address, u32 value) { memory_[address] = value; }
    // Configuration space of a function, through the window at 0xE0000000.
    void SetConfig32(u8 bus, u8 device, u8 function, u16 offset, u32 value)
    {
        Set32(0xE0000000 + (u64{bus} << 20) + (u64{device} << 15) + (u64{function} << 12) + offset, value);
    }
    // An HD Audio controller at base, and the verbs whose pin sense says "plugged".
    void SetAudio(u32 base, std::vector<u32> plugged)
    {
        audioBase_ = base;
        plugged_ = std::move(plugged);
    }

private:
    static EFI_STATUS EFIAPI Read(const SimulatedChipsetProtocol*, HardwareSpace space, u64 address, u8 width,
                                  u64* value)
    {
        if (space != HardwareSpace::Memory)
            return EFI_UNSUPPORTED;
        TestChipset& self = *current_;
        if (self.audioBase_ && address == self.audioBase_ + 0x64) {
            *value = std::find(self.plugged_.begin(), self.plugged_.end(), self.lastVerb_) != self.plugged_.end()
                         ? 0x80000000
                         : 0;
            return EFI_SUCCESS;
        }
        const u64 aligned = address & ~u64{3};
        const auto found = self.memory_.find(aligned);
        const u64 dword = found == self.memory_.end() ? 0xFFFFFFFF : found->second;
        const u64 shifted = dword >> (8 * (address - aligned));
        *value = width >= 4 ? dword : shifted & ((u64{1} << (8 * width)) - 1);
        return EFI_SUCCESS;
    }
    static EFI_STATUS EFIAPI Write(const SimulatedChipsetProtocol*, HardwareSpace space, u64 address, u8 width,
                                   u64 value)
    {
        if (space != HardwareSpace::Memory)
            return EFI_UNSUPPORTED;
        TestChipset& self = *current_;
        if (self.audioBase_ && address == self.audioBase_ + 0x60)
            self.lastVerb_ = static_cast<u32>(value);
        if (width == 4)
            self.memory_[address] = static_cast<u32>(value);
        self.writes.push_back(address);
        return EFI_SUCCESS;
    }
    static EFI_STATUS EFIAPI Cpuid(const SimulatedChipsetProtocol*, u32, u32, CpuidRegisters*)
    {
        return EFI_UNSUPPORTED;
    }

public:
    std::vector<u64> writes;

private:
    static inline TestChipset* current_ = nullptr;
    SimulatedChipsetProtocol protocol_{.Read = Read, .Write = Write, .Cpuid = Cpuid};
    std::map<u64, u32> memory_;
    u32 audioBase_ = 0;
    u32 lastVerb_ = 0;
    std::vector<u32> plugged_;
};

// A bridge of bus 0 as the firmware's PCI driver publishes it, whose secondary bus is the bus of the slot behind it.
class TestBridge {
public:
    TestBridge(u8 device, u8 function, u8 secondaryBus)
        : device_(device), function_(function), secondaryBus_(secondaryBus)
    {
        protocol_.instance = this;
        protocol_.pci.Pci.Read = ConfigRead;
        protocol_.pci.GetLocation = GetLocation;
        EXPECT_TRUE(InstallProtocol(protocol_.pci));
    }

private:
    static TestBridge& Of(EfiPciIoProtocol* self) { return *reinterpret_cast<Instance*>(self)->instance; }
    static EFI_STATUS EFIAPI ConfigRead(EfiPciIoProtocol* self, PciIoWidth width, u32 offset, usize count, void* buffer)
    {
        constexpr u32 SecondaryBus = 0x19;
        if (width != PciIoWidth::Uint8 || offset != SecondaryBus || count != 1)
            return EFI_UNSUPPORTED;
        *static_cast<u8*>(buffer) = Of(self).secondaryBus_;
        return EFI_SUCCESS;
    }
    static EFI_STATUS EFIAPI GetLocation(EfiPciIoProtocol* self, usize* segment, usize* bus, usize* device,
                                         usize* function)
    {
        *segment = 0;
        *bus = 0;
        *device = Of(self).device_;
        *function = Of(self).function_;
        return EFI_SUCCESS;
    }

    struct Instance {
        EfiPciIoProtocol pci{};
        TestBridge* instance = nullptr;
    };
    Instance protocol_;
    u8 device_;
    u8 function_;
    u8 secondaryBus_;
};

// A drive as the SATA service describes it.
struct TestDrive {
    u8 port;
    std::string model;
    std::string serial;
    std::string size;  // Empty for a drive without a size.
    std::string udma = "6";
    std::string speed = "6.0 Gb/s";
    std::string smart = "Good";
};

class TestSataService {
public:
    explicit TestSataService(std::vector<TestDrive> drives) : drives_(std::move(drives))
    {
        current_ = this;
        records_.resize(drives_.size());
        for (usize i = 0; i < drives_.size(); ++i) {
            records_[i].assign(600, 0);
            records_[i][0] = static_cast<u8>(i);
            if (drives_[i].size.empty())
                records_[i][SataDeviceNoSizeOffset] = 1;
        }
        protocol_.Find = Find;
        protocol_.Model = TextOf<&TestDrive::model>;
        protocol_.SerialNumber = TextOf<&TestDrive::serial>;
        protocol_.Size = TextOf<&TestDrive::size>;
        protocol_.UdmaMode = TextOf<&TestDrive::udma>;
        protocol_.MaximumLinkSpeed = TextOf<&TestDrive::speed>;
        protocol_.SmartStatus = TextOf<&TestDrive::smart>;
    }
    ~TestSataService() { current_ = nullptr; }
    SataDeviceInfoProtocol& Protocol() { return protocol_; }

private:
    // The drives are masters: a slave's type (its low bit set) finds none.
    static EFI_STATUS EFIAPI Find(u32, u64, u8 bus, u8 device, u8 function, u8 port, u8 type, void** found)
    {
        if (bus != 0 || device != 23 || function != 0 || (type & 1))
            return EFI_NOT_FOUND;
        for (usize i = 0; i < current_->drives_.size(); ++i)
            if (current_->drives_[i].port == port) {
                *found = current_->records_[i].data();
                return EFI_SUCCESS;
            }
        return EFI_NOT_FOUND;
    }
    template <std::string TestDrive::* Field>
    static EFI_STATUS EFIAPI TextOf(void* device, char** text)
    {
        const std::string& value = current_->drives_[*static_cast<u8*>(device)].*Field;
        void* copy = nullptr;
        if (Failed(BootServices().AllocatePool(MemoryType::BootServicesData, value.size() + 1, &copy)))
            return EFI_OUT_OF_RESOURCES;
        std::memcpy(copy, value.c_str(), value.size() + 1);
        *text = static_cast<char*>(copy);
        return EFI_SUCCESS;
    }

    static inline TestSataService* current_ = nullptr;
    SataDeviceInfoProtocol protocol_{};
    std::vector<TestDrive> drives_;
    std::vector<std::vector<u8>> records_;
};

// A USB device of the table: on port `port` of its hub, behind `parent` (0 for a root port).
struct TestUsbDevice {
    u8 port;
    u8 type;
    u16 vendor;
    const char* product;
    u8 parent = 0;
    u8 interfaceClass = 0;
};

class TestUsbTable {
public:
    TestUsbTable() : table_(std::make_unique<UsbDeviceTable>())
    {
        std::memset(table_.get(), 0, sizeof(UsbDeviceTable));
        controller_.id = 7;
        controller_.pciAddress = 0x00A0;
        table_->controllers = controllers_;
        table_->controllerCount = 1;
        protocol_.table = table_.get();
    }
    // Record k of the table, its address k.
    void Put(usize k, const TestUsbDevice& device)
    {
        UsbDeviceRecord& record = table_->devices[k];
        record = {};
        record.status = UsbDevicePresent;
        record.type = device.type;
        record.vendorId = device.vendor;
        record.address = static_cast<u8>(k);
        record.controllerId = 7;
        record.parentAddress = device.parent == 0 ? i8{-1} : static_cast<i8>(device.parent);
        record.port = device.port;
        std::strncpy(record.productName, device.product, sizeof(record.productName) - 1);
        record.interfaceClass = device.interfaceClass;
    }
    void Unplug(usize k) { table_->devices[k].status = 0; }
    UsbDeviceTableProtocol& Protocol() { return protocol_; }

private:
    std::unique_ptr<UsbDeviceTable> table_;
    UsbControllerRecord controller_{};
    UsbControllerRecord* controllers_[1] = {&controller_};
    UsbDeviceTableProtocol protocol_{};
};

// A processor with two L3 caches of 4 MB.
struct TestProcessor {
    CpuCacheDescriptor caches[4] = {{.type = 1, .level = 1, .reserved1 = {}, .sizeKb = 32, .reserved2 = {}},
                                    {.type = 3, .level = 3, .reserved1 = {}, .sizeKb = 4096, .reserved2 = {}},
                                    {.type = 3, .level = 3, .reserved1 = {}, .sizeKb = 4096, .reserved2 = {}},
                                    {}};
    CpuInfoRecord record{.reserved1 = {},
                         .brandString = "Torvex T-9 Eight-Core",
                         .reserved2 = {},
                         .frequencyMhz = 3600,
                         .reserved3 = {},
                         .caches = caches};
    CpuInfoProtocol protocol{.GetInfo = GetInfo};

    static EFI_STATUS EFIAPI GetInfo(CpuInfoProtocol* self, usize, CpuInfoRecord** info)
    {
        *info =
            &reinterpret_cast<TestProcessor*>(reinterpret_cast<u8*>(self) - offsetof(TestProcessor, protocol))->record;
        return EFI_SUCCESS;
    }
};

}  // namespace browser_testing
