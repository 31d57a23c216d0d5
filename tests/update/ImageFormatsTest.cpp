#include <gtest/gtest.h>

#include "board/services/FlashEngine.h"
#include "board/services/Sha256.h"
#include "tests/update/UpdateImages.h"
#include "uefi/Hob.h"
#include "update/disk/DiskUpdate.h"
#include "update/disk/ImageFormats.h"
#include "update/disk/ScanBox.h"
#include "update/handoff/UpdateRequests.h"

namespace {

namespace img = update_images;

constexpr char Tag[8] = {'T', 'V', 'X', 'R', 'E', 'F', '0', '1'};
constexpr char Model[32] = "Torvex TX-1 Reference";

TEST(Sha256, GivesTheStandardsDigests)
{
    const auto abc = Sha256({reinterpret_cast<const u8*>("abc"), 3});
    EXPECT_EQ(abc[0], 0xBA);
    EXPECT_EQ(abc[1], 0x78);
    EXPECT_EQ(abc[31], 0xAD);
    // Two blocks of padding.
    const char* twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    const auto longer = Sha256({reinterpret_cast<const u8*>(twoBlocks), 56});
    EXPECT_EQ(longer[0], 0x24);
    EXPECT_EQ(longer[31], 0xC1);
}

TEST(Sha256, DataInPiecesGivesTheDigestOfTheWhole)
{
    std::vector<u8> data(200);
    for (usize i = 0; i < data.size(); ++i)
        data[i] = static_cast<u8>(i * 7);
    const Sha256Digest whole = Sha256(data);
    for (const usize cut : {usize{0}, usize{1}, usize{63}, usize{64}, usize{65}, usize{130}}) {
        Sha256Hash pieces;
        pieces.Add(Bytes(data).first(cut));
        pieces.Add(Bytes(data).subspan(cut));
        EXPECT_EQ(pieces.Finish(), whole) << cut;
    }
}

TEST(ImageFormats, EachShapeGivesItsImageAndEveryBrokenOneNothing)
{
    auto rom = img::Rom({});
    auto plain = rom;
    const auto found = LocateImage(plain);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->shape, ImageShape::Plain);
    EXPECT_EQ(found->image.data(), plain.data());

    auto packed = img::Packed(rom);
    const auto payload = LocateImage(packed);
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->shape, ImageShape::Packed);
    EXPECT_EQ(payload->image.data(), packed.data() + img::HeaderSize);
    EXPECT_EQ(payload->image.size(), FlashSize);

    auto capsule = img::Capsule(rom);
    const auto whole = LocateImage(capsule);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->shape, ImageShape::Capsule);
    EXPECT_EQ(whole->image.size(), capsule.size());
    EXPECT_EQ(whole->rom.data(), capsule.data() + img::HeaderSize);

    // The trailer's sum, after a change to it.
    const auto resum = [](std::vector<u8>& file) {
        u8 sum = 0;
        for (usize i = file.size() - 32; i < file.size() - 1; ++i)
            sum = static_cast<u8>(sum + file[i]);
        file.back() = sum;
    };
    const auto store32 = [](std::vector<u8>& file, usize at, u32 value) { std::memcpy(&file[at], &value, 4); };
    struct Broken {
        const char* what;
        std::vector<u8> file;
    };
    std::vector<Broken> broken;
    broken.push_back({"a byte short of the flash", std::vector<u8>(FlashSize - 1, 0xFF)});
    broken.push_back({"the trailer's sum off by one", packed});
    broken.back().file.back() += 1;
    broken.push_back({"a payload that starts past the trailer", packed});
    store32(broken.back().file, packed.size() - 22, static_cast<u32>(packed.size()));
    resum(broken.back().file);
    broken.push_back({"a payload shorter than the flash", img::Packed(std::vector<u8>(FlashSize - 4096, 0xFF))});
    broken.push_back({"a capsule whose size is not the file's", capsule});
    broken.back().file[26] ^= 0x01;
    broken.push_back({"a capsule whose image lies past its end", capsule});
    broken.back().file.resize(capsule.size() - 1);
    store32(broken.back().file, 24, static_cast<u32>(capsule.size() - 1));
    for (Broken& each : broken)
        EXPECT_FALSE(LocateImage(each.file)) << each.what;
}

TEST(ImageFormats, TheTopmostRecordOfTheBoardGivesTheVersionWords)
{
    auto rom = img::Rom({.letter = 'P', .major = 1, .minor = 5, .suffix = 'A', .requiredMajor = 1, .requiredMinor = 2});
    const auto version = FindBoardRecord(rom, Tag, Model);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->version, (u32('P') << 24) + (1u << 16) + (5u << 8) + 'A');
    EXPECT_EQ(version->required, (1u << 16) + (2u << 8));
    // A record higher up wins; its model name must then be this board's.
    std::memcpy(&rom[0xFFFF00], Tag, 8);
    EXPECT_EQ(FindBoardRecord(rom, Tag, Model).error(), EFI_NOT_FOUND);
    // Another board's image.
    const auto other = img::Rom({}, 0x5A, "OTHERBRD");
    EXPECT_EQ(FindBoardRecord(other, Tag, Model).error(), EFI_NOT_FOUND);
    // A record at the very start is never looked at, and a short ROM has none.
    std::vector<u8> start(FlashSize, 0);
    std::memcpy(start.data(), Tag, 8);
    std::memcpy(start.data() + 10, Model, 32);
    EXPECT_FALSE(FindBoardRecord(start, Tag, Model));
    EXPECT_FALSE(FindBoardRecord(std::vector<u8>(40, 0), Tag, Model));
}

TEST(ImageFormats, TheDisplayNameCarriesTheVersionAndASuffixLetterAboveZero)
{
    const struct {
        u8 suffix;
        const char16_t* shown;
    } cases[] = {
        {0, u"\\K3390.ROM (P1.05)"},
        {'A', u"\\K3390.ROM (P1.05A)"},
        {'0', u"\\K3390.ROM (P1.05)"},
    };
    for (const auto& each : cases) {
        const u32 version = (u32('P') << 24) + (1u << 16) + (5u << 8) + each.suffix;
        EXPECT_EQ(FormatImageDisplayName(u"\\K3390.ROM", version), each.shown);
    }
    EXPECT_EQ(JoinPath(u"\\", u"A.ROM"), u"\\A.ROM");
    EXPECT_EQ(JoinPath(u"\\FW", u"A.ROM"), u"\\FW\\A.ROM");
}

TEST(ScanPath, ALongPathIsShortenedAroundItsLastBackslash)
{
    const String whole(46, u'a');
    EXPECT_EQ(ShortenScanPath(u"\\" + whole.substr(1)), u"\\" + whole.substr(1));
    // 40 characters, then a backslash and 19 more: the first 24, dots, and the last 20.
    const String folder = u"\\" + String(39, u'd');
    const String name = u"\\" + String(19, u'n');
    const String path = folder + name;
    ASSERT_EQ(path.size(), 60u);
    EXPECT_EQ(ShortenScanPath(path), path.substr(0, 24) + u"..." + name);
    // The last backslash just inside the last 46 characters: one dot.
    const String deep = u"\\" + String(12, u'x') + u"\\" + String(45, u'y');
    EXPECT_EQ(ShortenScanPath(deep), u".\\" + String(45, u'y'));
    EXPECT_FALSE(ShortenScanPath(u"\\" + String(60, u'z')));
}

TEST(FlashEngineSeal, OnlyTheImagesOwnDigestSealsIt)
{
    auto rom = img::Rom({});
    EXPECT_TRUE(HasSoundSeal(rom));
    rom[0x1234] ^= 1;
    EXPECT_FALSE(HasSoundSeal(rom));
    EXPECT_FALSE(HasSoundSeal({rom.data(), FlashSize - 1}));
}

TEST(UpdateRequestRecords, ARecordIsReadWithinItsBytes)
{
    std::vector<u8> record(9, 0);
    record[1] = 0x0A;
    record[2] = 0x10;
    EXPECT_EQ(ReadUtilityRequest(record).error(), EFI_COMPROMISED_DATA);
    // A path without its terminator ends with the value; an odd last byte is no character.
    for (const char16_t c : std::u16string_view(u"\\FW.ROM"))
        record.insert(record.end(), {static_cast<u8>(c), 0});
    record.push_back(0x41);
    const auto request = ReadUtilityRequest(record);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->flags, 0x0A);
    EXPECT_EQ(request->engineFlags, 0x100A);
    EXPECT_EQ(request->path, u"\\FW.ROM");
}

TEST(UpdateRequestRecords, TheRecoveryImageIsTakenOnlyInARecoveryBootAndAShortRecordEndsTheList)
{
    const auto list = [](u32 bootMode, u16 firstLength) {
        std::vector<u8> bytes(sizeof(EfiHobHandoffInfoTable), 0);
        EfiHobHandoffInfoTable handoff{{HobType::Handoff, sizeof(EfiHobHandoffInfoTable), 0}, 9, bootMode};
        std::memcpy(bytes.data(), &handoff, sizeof(handoff));
        const auto append = [&bytes](u16 type, u16 length, const Guid& name, u64 address) {
            const usize at = bytes.size();
            bytes.resize(at + std::max<usize>(length, 8) + (type == 0xFFFF ? 0 : 0));
            std::memcpy(&bytes[at], &type, 2);
            std::memcpy(&bytes[at + 2], &length, 2);
            if (length >= 32) {
                std::memcpy(&bytes[at + 8], &name, 16);
                std::memcpy(&bytes[at + 24], &address, 8);
            }
        };
        append(4, firstLength, "11111111-2222-3333-4444-555555555555"_guid, 1);
        append(4, 32, RecoveryImageHobGuid, 0xAB000000);
        append(0xFFFF, 8, {}, 0);
        return bytes;
    };
    EXPECT_EQ(FindRecoveryImage(list(0x12, 32)), 0xAB000000u);
    EXPECT_EQ(FindRecoveryImage(list(0x20, 32)), 0xAB000000u);
    EXPECT_FALSE(FindRecoveryImage(list(0x00, 32)));
    EXPECT_FALSE(FindRecoveryImage(list(0x12, 0)));
    // Cut short: the walk ends with the bytes.
    auto cut = list(0x12, 32);
    cut.resize(cut.size() - 20);
    EXPECT_FALSE(FindRecoveryImage(cut));
}

}  // namespace
