#include <gtest/gtest.h>

#include "core/support/Firmware.h"
#include "core/support/FirmwareVolume.h"
#include "core/support/Protocols.h"
#include "tests/firmware-tests/VolumeBuilder.h"
#include "tests/firmware/Machine.h"
#include "uefi/DxeServices.h"
#include "uefi/FirmwareVolume2.h"

namespace {

constexpr Guid Theme = "6A3C2E10-7B4D-4F21-9C8E-1D2B3A4C5E01"_guid;
constexpr Guid Font = "6A3C2E10-7B4D-4F21-9C8E-1D2B3A4C5E02"_guid;
constexpr Guid Logo = "6A3C2E10-7B4D-4F21-9C8E-1D2B3A4C5E03"_guid;
constexpr Guid Glyphs = "7F00AA11-0C2D-4E3F-8A9B-0C1D2E3F4A5B"_guid;

std::vector<u8> Data(Bytes bytes)
{
    return {bytes.begin(), bytes.end()};
}

// Two volumes as the board publishes them: the font file only in the second.
class VolumeFiles : public testing::Test {
protected:
    void SetUp() override
    {
        machine.Attach();
        Publish(
            VolumeBuilder().File(Theme, FvFileType::Freeform, {VolumeBuilder::Section(SectionType::Raw, {1})}).Build());
        Publish(VolumeBuilder()
                    .File(Font, FvFileType::Freeform,
                          {VolumeBuilder::Section(SectionType::Raw, {2, 3}),
                           VolumeBuilder::Section(SectionType::Raw, {4}), VolumeBuilder::Freeform(Glyphs, {5, 6, 7})})
                    .Build());
    }

    void Publish(std::vector<u8> volume)
    {
        auto& dxe = *static_cast<EfiDxeServices*>(FindConfigurationTable(EfiDxeServices::Id));
        EfiHandle handle = nullptr;
        ASSERT_EQ(dxe.ProcessFirmwareVolume(volume.data(), volume.size(), &handle), EFI_SUCCESS);
        volumes.push_back(std::move(volume));
    }

    std::vector<std::vector<u8>> volumes;  // Published in place, so they outlive the machine.
    Machine machine;
};

TEST_F(VolumeFiles, AFileIsReadFromTheVolumeThatHasIt)
{
    const auto raw = ReadRawSectionFromAnyFv(Font);
    ASSERT_TRUE(raw);
    EXPECT_EQ(Data(raw->AsBytes()), (std::vector<u8>{2, 3})) << "the first raw section";
    const auto glyphs = ReadFreeformSectionFromAnyFv(Font, Glyphs);
    ASSERT_TRUE(glyphs);
    EXPECT_EQ(Data(glyphs->AsBytes()), (std::vector<u8>{5, 6, 7})) << "without the subtype in front";
}

TEST_F(VolumeFiles, AFileOrSectionThatNoVolumeHasIsNotFound)
{
    EXPECT_EQ(StatusOf(ReadRawSectionFromAnyFv(Logo)), EFI_NOT_FOUND);
    EXPECT_EQ(StatusOf(ReadFreeformSectionFromAnyFv(Theme, Glyphs)), EFI_NOT_FOUND);
    EXPECT_EQ(StatusOf(ReadFreeformSectionFromAnyFv(Font, Theme)), EFI_NOT_FOUND);
}

// A volume in front of the others that answers every read with one status.
struct FailingVolume {
    EfiFirmwareVolume2Protocol protocol{};
    EFI_STATUS status;

    explicit FailingVolume(EFI_STATUS answer) : status(answer) { protocol.ReadSection = ReadSection; }

    static EFI_STATUS EFIAPI ReadSection(const EfiFirmwareVolume2Protocol* self, const Guid*, SectionType, usize,
                                         void**, usize*, u32*)
    {
        return reinterpret_cast<const FailingVolume*>(self)->status;
    }
};

TEST(VolumeSearch, AVolumeThatFailsLeavesTheSearchToTheNextUnlessTheBufferIsTooSmall)
{
    for (const auto& [answer, found] :
         {std::pair{EFI_DEVICE_ERROR, true}, {EFI_ACCESS_DENIED, true}, {EFI_BUFFER_TOO_SMALL, false}}) {
        SCOPED_TRACE(testing::Message() << "the volume answers " << std::hex << std::to_underlying(answer));
        // Published in place, so it outlives the machine.
        std::vector<u8> volume =
            VolumeBuilder().File(Font, FvFileType::Freeform, {VolumeBuilder::Section(SectionType::Raw, {2})}).Build();
        Machine machine;
        machine.Attach();
        FailingVolume failing(answer);
        ASSERT_TRUE(InstallInterface(EfiFirmwareVolume2Protocol::Id, &failing.protocol));
        auto& dxe = *static_cast<EfiDxeServices*>(FindConfigurationTable(EfiDxeServices::Id));
        EfiHandle handle = nullptr;
        ASSERT_EQ(dxe.ProcessFirmwareVolume(volume.data(), volume.size(), &handle), EFI_SUCCESS);
        const auto raw = ReadRawSectionFromAnyFv(Font);
        EXPECT_EQ(raw.has_value(), found);
        if (!found)
            EXPECT_EQ(StatusOf(raw), EFI_BUFFER_TOO_SMALL);
    }
}

}  // namespace
