#include <gtest/gtest.h>
#include <zlib.h>

#include "core/support/Bytes.h"
#include "tests/firmware/Machine.h"
#include "tests/update/ZipFixture.h"
#include "update/internet/FirmwareArchive.h"

TEST(FirmwareArchive, UnpacksTheFirstMemberAfterItsNameAndExtraField)
{
    Machine machine({.display = false});
    machine.Attach();
    const std::vector<u8> image = FirmwareLikeImage(300000);
    for (const auto& [name, extra] : {std::pair<std::string, usize>{"K3390120.ROM", 0}, {"a", 7}}) {
        std::vector<u8> archive = ZipWithOneMember(name, image, extra);
        // The second member is never looked at.
        const std::vector<u8> second = ZipWithOneMember("OTHER.TXT", std::vector<u8>(10, 'x'));
        archive.insert(archive.end(), second.begin(), second.end());
        const auto unpacked = UnzipFirstMember(archive);
        ASSERT_TRUE(unpacked) << name;
        EXPECT_TRUE(std::ranges::equal(unpacked->AsBytes(), image)) << name;
    }
    EXPECT_EQ(ZipDataOffset(ZipWithOneMember("K3390120.ROM", image)), 42u);
}

TEST(FirmwareArchive, RefusesADamagedCutOrOversizedArchive)
{
    Machine machine({.display = false});
    machine.Attach();
    const std::vector<u8> image = FirmwareLikeImage(100000);
    const std::vector<u8> archive = ZipWithOneMember("IMAGE.ROM", image);

    auto cutData = archive;
    cutData.resize(archive.size() - 40);
    auto sizesPastTheEnd = archive;
    PutLe32(sizesPastTheEnd, 18, static_cast<u32>(archive.size()));  // Compressed size beyond the download.
    auto shortOutput = archive;
    PutLe32(shortOutput, 22, static_cast<u32>(image.size() - 1));  // The data would overrun what was declared.
    auto hugeOutput = archive;
    PutLe32(hugeOutput, 22, 0xFFFFFFFF);
    auto garbled = archive;
    for (usize i = 45; i < 60; ++i)
        garbled[i] = 0xFF;
    auto nameBeyond = archive;
    nameBeyond[26] = 0xFF;
    nameBeyond[27] = 0xFF;

    const std::pair<const char*, std::vector<u8>> refused[] = {
        {"cut", cutData},
        {"sizes past the end", sizesPastTheEnd},
        {"short output", shortOutput},
        {"huge output", hugeOutput},
        {"garbled", garbled},
        {"name beyond", nameBeyond},
        {"header only", std::vector<u8>(archive.begin(), archive.begin() + 20)},
    };
    for (const auto& [what, bytes] : refused)
        EXPECT_EQ(UnzipFirstMember(bytes).error(), EFI_ABORTED) << what;
    EXPECT_EQ(machine.Pool().Outstanding(), 0u) << "nothing of a refused archive is kept";
}
