#include <cstring>
#include <gtest/gtest.h>

#include "board/EmbeddedVolume.h"
#include "tests/firmware-tests/VolumeBuilder.h"
#include "tests/firmware/Machine.h"
#include "tests/firmware/PeResources.h"
#include "uefi/DevicePath.h"
#include "uefi/DxeServices.h"
#include "uefi/FirmwareVolume2.h"
#include "uefi/HiiDatabase.h"
#include "uefi/LoadedImage.h"

namespace {

constexpr Guid DriverFile = "A1B2C3D4-1111-4222-8333-444455556666"_guid;
constexpr Guid LaterDriverFile = "A1B2C3D4-7777-4888-8999-AAAABBBBCCCC"_guid;
constexpr Guid DataSubtype = "0F0E0D0C-0B0A-4908-8706-050403020100"_guid;
constexpr Guid Awaited = "5E4D3C2B-1A09-4F8E-9D7C-6B5A49382716"_guid;

const std::vector<u8> FakePe = {'M', 'Z', 0, 0};

EfiDxeServices& DxeServicesOf(Machine& machine)
{
    const EfiSystemTable& table = machine.SystemTable();
    for (usize i = 0; i < table.configurationTableCount; ++i) {
        if (table.configurationTables[i].vendor == EfiDxeServices::Id)
            return *static_cast<EfiDxeServices*>(table.configurationTables[i].table);
    }
    ADD_FAILURE() << "no DXE services table";
    std::abort();
}

// What the driver's entry found when it read its own file.
struct SeenByEntry {
    int runs = 0;
    std::vector<u8> data;
    bool pathNamesTheFile = false;
};
constinit SeenByEntry* seen = nullptr;

EFI_STATUS EFIAPI ReadOwnFile(EfiHandle image, EfiSystemTable* systemTable)
{
    EfiBootServices& bs = *systemTable->bootServices;
    ++seen->runs;
    void* interface = nullptr;
    TRY(bs.HandleProtocol(image, &EfiLoadedImageProtocol::Id, &interface));
    const auto& loaded = *static_cast<EfiLoadedImageProtocol*>(interface);
    Guid file;
    std::memcpy(&file, reinterpret_cast<const u8*>(loaded.filePath) + 4, sizeof(file));
    seen->pathNamesTheFile = loaded.filePath->kind == NodeKind::FirmwareFile && file == DriverFile;
    TRY(bs.HandleProtocol(loaded.deviceHandle, &EfiFirmwareVolume2Protocol::Id, &interface));
    const auto& volume = *static_cast<EfiFirmwareVolume2Protocol*>(interface);
    void* buffer = nullptr;
    usize size = 0;
    u32 authentication = 0;
    TRY(volume.ReadSection(&volume, &file, SectionType::FreeformSubtypeGuid, 0, &buffer, &size, &authentication));
    seen->data.assign(static_cast<u8*>(buffer), static_cast<u8*>(buffer) + size);
    bs.FreePool(buffer);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI CountRuns(EfiHandle, EfiSystemTable*)
{
    ++seen->runs;
    return EFI_SUCCESS;
}

TEST(FirmwareVolumes, DispatchStartsADriverThatCanReadItsOwnFile)
{
    const auto volume =
        VolumeBuilder()
            .File(DriverFile, FvFileType::Driver,
                  {VolumeBuilder::Section(SectionType::Pe32, FakePe), VolumeBuilder::Freeform(DataSubtype, {1, 2, 3})})
            .Build();
    Machine machine;
    machine.RegisterDriver(DriverFile, ReadOwnFile);
    machine.Attach();
    SeenByEntry entry;
    seen = &entry;
    EfiDxeServices& dxe = DxeServicesOf(machine);
    EfiHandle handle = nullptr;
    ASSERT_EQ(dxe.ProcessFirmwareVolume(volume.data(), volume.size(), &handle), EFI_SUCCESS);
    ASSERT_EQ(dxe.Dispatch(), EFI_SUCCESS);
    EXPECT_EQ(entry.runs, 1);
    EXPECT_TRUE(entry.pathNamesTheFile);
    std::vector<u8> expected(16);
    std::memcpy(expected.data(), &DataSubtype, 16);
    expected.insert(expected.end(), {1, 2, 3});
    EXPECT_EQ(entry.data, expected) << "a freeform section's data begins with its subtype";
    EXPECT_EQ(dxe.Dispatch(), EFI_NOT_FOUND) << "a driver is dispatched once";
}

TEST(FirmwareVolumes, ADriverWaitsForTheProtocolsOfItsDependencies)
{
    std::vector<u8> depex = {0x02};
    depex.insert(depex.end(), reinterpret_cast<const u8*>(&Awaited), reinterpret_cast<const u8*>(&Awaited) + 16);
    depex.push_back(0x08);
    const auto volume = VolumeBuilder()
                            .File(LaterDriverFile, FvFileType::Driver,
                                  {VolumeBuilder::Section(SectionType::DxeDepex, depex),
                                   VolumeBuilder::Section(SectionType::Pe32, FakePe)})
                            .Build();
    Machine machine;
    machine.RegisterDriver(LaterDriverFile, CountRuns);
    machine.Attach();
    SeenByEntry entry;
    seen = &entry;
    EfiDxeServices& dxe = DxeServicesOf(machine);
    EfiHandle handle = nullptr;
    ASSERT_EQ(dxe.ProcessFirmwareVolume(volume.data(), volume.size(), &handle), EFI_SUCCESS);
    EXPECT_EQ(dxe.Dispatch(), EFI_NOT_FOUND);
    EXPECT_EQ(entry.runs, 0);
    int awaited = 0;
    EfiHandle provider = nullptr;
    machine.SystemTable().bootServices->InstallProtocolInterface(&provider, &Awaited, InterfaceType::Native, &awaited);
    EXPECT_EQ(dxe.Dispatch(), EFI_SUCCESS);
    EXPECT_EQ(entry.runs, 1);
}

TEST(FirmwareVolumes, ReadFileAndNextFileWalkTheVolume)
{
    const auto volume = VolumeBuilder()
                            .File(DriverFile, FvFileType::Freeform, {VolumeBuilder::Freeform(DataSubtype, {9})})
                            .File(LaterDriverFile, FvFileType::Raw, {{0xAA, 0xBB}})
                            .Build();
    Machine machine;
    machine.Attach();
    EfiHandle handle = nullptr;
    ASSERT_EQ(DxeServicesOf(machine).ProcessFirmwareVolume(volume.data(), volume.size(), &handle), EFI_SUCCESS);
    void* interface = nullptr;
    ASSERT_EQ(machine.SystemTable().bootServices->HandleProtocol(handle, &EfiFirmwareVolume2Protocol::Id, &interface),
              EFI_SUCCESS);
    auto& fv = *static_cast<EfiFirmwareVolume2Protocol*>(interface);

    std::vector<Guid> names;
    std::vector<u8> key(fv.keySize, 0);
    for (;;) {
        FvFileType type = FvFileType::All;
        Guid name;
        FvFileAttributes attributes;
        usize size;
        if (fv.GetNextFile(&fv, key.data(), &type, &name, &attributes, &size) != EFI_SUCCESS)
            break;
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<Guid>{DriverFile, LaterDriverFile}));

    u8 small[1];
    void* buffer = small;
    usize size = sizeof(small);
    FvFileType type;
    FvFileAttributes attributes;
    u32 authentication;
    EXPECT_EQ(fv.ReadFile(&fv, &LaterDriverFile, &buffer, &size, &type, &attributes, &authentication),
              EFI_WARN_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(small[0], 0xAA);
    EXPECT_EQ(type, FvFileType::Raw);
}

TEST(FirmwareVolumes, ACorruptedHeaderIsRefused)
{
    auto volume = VolumeBuilder().File(DriverFile, FvFileType::Raw, {{1}}).Build();
    volume[40] ^= 1;
    Machine machine;
    machine.Attach();
    EfiHandle handle = nullptr;
    EXPECT_EQ(DxeServicesOf(machine).ProcessFirmwareVolume(volume.data(), volume.size(), &handle),
              EFI_VOLUME_CORRUPTED);
}

TEST(FirmwareVolumes, TheBuiltDriverCarriesItsPackageListForTheLoader)
{
    const auto layout = hosted::VolumeLayout::Parse(EmbeddedSetupVolume());
    ASSERT_TRUE(layout) << "setup.fv is missing or no volume";
    const auto driver = std::ranges::find(layout->Files(), FvFileType::Driver, &hosted::VolumeFile::type);
    ASSERT_NE(driver, layout->Files().end());
    const auto sections = hosted::VolumeLayout::Sections(driver->data);
    const auto pe = std::ranges::find(sections, SectionType::Pe32, &hosted::VolumeSection::type);
    ASSERT_NE(pe, sections.end());
    const auto packages = hosted::FindHiiResource(pe->data);
    ASSERT_TRUE(packages) << "the driver's image has no HII resource";

    Machine machine;
    machine.Attach();
    void* database = nullptr;
    machine.SystemTable().bootServices->LocateProtocol(&EfiHiiDatabaseProtocol::Id, nullptr, &database);
    auto* hii = static_cast<EfiHiiDatabaseProtocol*>(database);
    HiiHandle handle = nullptr;
    ASSERT_EQ(
        hii->NewPackageList(hii, reinterpret_cast<const EfiHiiPackageListHeader*>(packages->data()), nullptr, &handle),
        EFI_SUCCESS);
    hii->RemovePackageList(hii, handle);
}

}  // namespace
