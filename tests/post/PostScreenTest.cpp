#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <numeric>

#include "SetupVariable.h"
#include "core/setup/DefaultHooks.h"
#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "core/support/Languages.h"
#include "core/support/PostState.h"
#include "core/support/Protocols.h"
#include "platform/BoardInfo.h"
#include "platform/CmosAccess.h"
#include "platform/CpuInfo.h"
#include "platform/OemBadging.h"
#include "platform/SpdData.h"
#include "post/BgrtTable.h"
#include "post/PostLogo.h"
#include "post/PostScreen.h"
#include "post/TextShadowScreen.h"
#include "render/images/GifAnimation.h"
#include "tests/firmware-tests/VolumeBuilder.h"
#include "tests/firmware/Machine.h"
#include "tests/post/AcpiTables.h"
#include "tests/render/images/ImageFixtures.h"
#include "uefi/AcpiTable.h"
#include "uefi/DxeServices.h"
#include "uefi/HiiDatabase.h"

using namespace std::chrono_literals;

namespace {

constexpr Guid LogoFile = "7BB28B99-61BB-11D5-9A5D-0090273FC14D"_guid;
constexpr Guid SignOnFile = "A59A0056-3341-44B5-9C9C-6D76F7673817"_guid;
constexpr Guid SignOnSubtype = "2EBE0275-6458-4AF9-91ED-D3F4EDB100AA"_guid;

using Pixel = EfiGraphicsOutputBltPixel;

template <typename T, typename Range>
T At(const Range& bytes, usize offset)
{
    T value{};
    std::memcpy(&value, std::data(bytes) + offset, sizeof(T));
    return value;
}

// A 24-bit BMP, bottom row first, of a picture whose every pixel says where it is.
Pixel PatternAt(u32 x, u32 y)
{
    return {static_cast<u8>(x), static_cast<u8>(y), static_cast<u8>(0x80 | ((x >> 8) << 2) | (y >> 8)), 0};
}

std::vector<u8> PatternBmp(u32 width, u32 height)
{
    const u32 row = (width * 3 + 3) & ~3u;
    std::vector<u8> bmp(54 + row * height);
    const auto put = [&](usize at, u32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp[at + i] = static_cast<u8>(value >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, static_cast<u32>(bmp.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, row * height, 4);
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x) {
            const Pixel p = PatternAt(x, y);
            const usize at = 54 + (height - 1 - y) * row + x * 3;
            bmp[at] = p.blue;
            bmp[at + 1] = p.green;
            bmp[at + 2] = p.red;
        }
    return bmp;
}

class PostScreenTest : public testing::Test {
protected:
    PostScreenTest()
    {
        machine.Attach();
        LocateGopWithDevicePath();
        SetGopModeByResolution(1024, 768);
    }
    ~PostScreenTest() override
    {
        StopGifAnimations();
        WithdrawPostLogo();
        UnregisterOwnStrings();
        LanguageList().clear();
        SetCurrentLanguage({});
    }

    void RegisterStrings()
    {
        std::ifstream file(TORVEX_STRING_PACKAGE_PATH, std::ios::binary);
        strings.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        machine.Nvram().Write(u"PlatformLang", std::vector<u8>{'e', 'n', '-', 'U', 'S', 0});
        ASSERT_TRUE(InstallInterface(EfiHiiPackageListProtocol::Id, strings.data(), machine.ImageHandle()));
        ASSERT_EQ(RegisterOwnStrings(), EFI_SUCCESS);
    }

    void Publish(VolumeBuilder& builder)
    {
        volumes.push_back(builder.Build());
        auto& dxe = *static_cast<EfiDxeServices*>(FindConfigurationTable(EfiDxeServices::Id));
        EfiHandle handle = nullptr;
        ASSERT_EQ(dxe.ProcessFirmwareVolume(volumes.back().data(), volumes.back().size(), &handle), EFI_SUCCESS);
    }

    void PublishLogos(const std::vector<std::vector<u8>>& sections)
    {
        std::vector<std::vector<u8>> raw;
        for (const auto& section : sections)
            raw.push_back(VolumeBuilder::Section(SectionType::Raw, section));
        VolumeBuilder builder;
        builder.File(LogoFile, FvFileType::Freeform, raw);
        Publish(builder);
    }

    void InstallAcpi() { ASSERT_TRUE(InstallInterface(EfiAcpiTableProtocol::Id, &acpi.protocol)); }

    std::vector<std::vector<u8>> volumes;  // Published in place, so they outlive the machine.
    std::vector<u8> strings;
    Machine machine;
    AcpiTables acpi;
};

TEST_F(PostScreenTest, PlacementCodesPutAnImageWhereTheyName)
{
    struct Row {
        Placement placement;
        usize width, height, x, y;
        i64 expectedX, expectedY;
    };
    constexpr Row rows[] = {
        {Placement::Centre, 400, 100, 0, 0, 312, 243},  // Small: on the golden line, 768 x 0.382 = 293, less 50.
        {Placement::Centre, 500, 400, 0, 0, 262, 184},  // Taller than 40 %: centred.
        {Placement::Centre, 1200, 100, 0, 0, -88, 334},    {Placement::TopLeft, 20, 10, 5, 7, 5, 7},
        {Placement::TopCentre, 20, 10, 5, 7, 502, 7},      {Placement::TopRight, 20, 10, 5, 7, 999, 7},
        {Placement::RightCentre, 20, 10, 5, 7, 999, 379},  {Placement::BottomRight, 20, 10, 5, 7, 999, 751},
        {Placement::BottomCentre, 20, 10, 5, 7, 502, 751}, {Placement::BottomLeft, 20, 10, 5, 7, 5, 751},
        {Placement::LeftCentre, 20, 10, 5, 7, 5, 379},     {static_cast<Placement>(9), 20, 10, 5, 7, 5, 7},
    };
    for (const Row& row : rows) {
        const ScreenPoint at = PlaceOnScreen({row.placement, row.x, row.y}, row.width, row.height);
        EXPECT_EQ(at.x, row.expectedX) << "placement " << std::to_underlying(row.placement) << ", " << row.width;
        EXPECT_EQ(at.y, row.expectedY) << "placement " << std::to_underlying(row.placement) << ", " << row.width;
    }
}

TEST_F(PostScreenTest, AnImageWiderThanTheScreenShowsItsMiddle)
{
    std::vector<Pixel> image(1200 * 2);
    for (u32 y = 0; y < 2; ++y)
        for (u32 x = 0; x < 1200; ++x)
            image[y * 1200 + x] = PatternAt(x, y);
    BltAtPosition(image.data(), {Placement::Centre}, 1200, 2, 1200);
    EXPECT_EQ(machine.Screen().Pixel(0, 383), PatternAt(88, 0));
    EXPECT_EQ(machine.Screen().Pixel(1023, 384), PatternAt(1111, 1));
}

TEST_F(PostScreenTest, TheDrawnAreaFoldsInEveryBlitAndIsCapturedBottomRowFirst)
{
    std::vector<Pixel> image(100 * 50);
    for (u32 y = 0; y < 50; ++y)
        for (u32 x = 0; x < 100; ++x)
            image[y * 100 + x] = PatternAt(x, y);
    StartTrackingDrawnArea();
    BltAtPosition(image.data(), {Placement::TopLeft, 10, 10}, 100, 50, 100);
    BltAtPosition(image.data(), {Placement::TopLeft, 200, 5}, 20, 20, 100);
    StopTrackingDrawnArea();
    BltAtPosition(image.data(), {Placement::TopLeft, 500, 500}, 20, 20, 100);
    EXPECT_EQ(GetDrawnArea(), (ScreenRect{10, 5, 210, 55}));

    // Three pixels wide: each row of the file is 9 bytes of pixels and 3 of padding.
    StartTrackingDrawnArea();
    BltAtPosition(image.data(), {Placement::TopLeft, 30, 40}, 3, 2, 100);
    const auto bmp = CaptureDrawnAreaAsBmp();
    ASSERT_TRUE(bmp);
    const Bytes file = bmp->AsBytes();
    ASSERT_EQ(file.size(), 54u + 24);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(At<u32>(file, 2), 78u);
    EXPECT_EQ(At<u32>(file, 18), 3u);
    EXPECT_EQ(At<u32>(file, 22), 2u);
    EXPECT_EQ(At<u16>(file, 28), 24u);
    EXPECT_EQ(At<u32>(file, 34), 24u);
    const Pixel bottomLeft = PatternAt(0, 1);
    EXPECT_EQ(file[54], bottomLeft.blue);
    EXPECT_EQ(file[55], bottomLeft.green);
    EXPECT_EQ(file[56], bottomLeft.red);
    EXPECT_EQ(file[54 + 9], 0) << "padding";
    EXPECT_EQ(file[54 + 12 + 6], PatternAt(2, 0).blue) << "the top row comes last";
}

TEST_F(PostScreenTest, TheLogoIsDrawnOnTheGoldenLineAndPublishedAsTheBootGraphicsTable)
{
    InstallAcpi();
    const std::vector<u8> logo = PatternBmp(400, 100);
    std::vector<u8> corner = PatternBmp(16, 8);
    PublishLogos({logo, corner});
    machine.Screen().Fill(0, 0, 1024, 768, {1, 2, 3, 0});

    machine.Run([] { ShowPostLogo(); });

    EXPECT_EQ(machine.Screen().Pixel(312, 243), PatternAt(0, 0));
    EXPECT_EQ(machine.Screen().Pixel(711, 342), PatternAt(399, 99));
    ASSERT_EQ(acpi.tables.size(), 1u);
    const std::vector<u8>& table = acpi.tables.begin()->second;
    ASSERT_EQ(table.size(), 56u);
    EXPECT_EQ(std::accumulate(table.begin(), table.end(), 0) & 0xFF, 0) << "checksum";
    EXPECT_EQ(std::string(table.begin(), table.begin() + 4), "BGRT");
    EXPECT_EQ(std::string(table.begin() + 10, table.begin() + 16), "KOLVAR");
    EXPECT_EQ(table[38], 1) << "shown";
    EXPECT_EQ(At<u32>(table, 48), 312u);
    EXPECT_EQ(At<u32>(table, 52), 243u);
    // The picture behind the table is the logo as the screen shows it.
    const auto* picture = reinterpret_cast<const u8*>(At<u64>(table, 40));
    const std::vector<u8> published(picture, picture + logo.size());
    EXPECT_TRUE(published == logo) << "first difference at "
                                   << std::ranges::mismatch(published, logo).in1 - published.begin();

    // The corner image stands at the bottom right, and goes again before an image starts.
    EXPECT_EQ(machine.Screen().Pixel(1008, 760), PatternAt(0, 0));
    EXPECT_EQ(RestoreLogoCorner(), EFI_SUCCESS);
    EXPECT_EQ(machine.Screen().Pixel(1008, 760), (Pixel{1, 2, 3, 0}));
    EXPECT_EQ(machine.Screen().Pixel(312, 243), PatternAt(0, 0));
}

// A badging service with one image, at the bottom left.
class OneBadge {
public:
    explicit OneBadge(std::vector<u8> bmp)
    {
        bmp_ = std::move(bmp);
        const Result<EfiHandle> installed = InstallProtocol(protocol_);
        EXPECT_TRUE(installed);
        handle_ = installed.value_or(nullptr);
    }
    ~OneBadge() { UninstallProtocol(handle_, protocol_); }

private:
    static EFI_STATUS EFIAPI GetImage(OemBadgingProtocol*, u32* instance, u32* format, u8** data, usize* size,
                                      u32* attribute, usize* x, usize* y)
    {
        if (*instance != 0)
            return EFI_NOT_FOUND;
        ++*instance;
        *format = 0;
        *data = static_cast<u8*>(AllocPool(bmp_.size()));
        std::memcpy(*data, bmp_.data(), bmp_.size());
        *size = bmp_.size();
        *attribute = std::to_underlying(Placement::BottomLeft);
        *x = 0;
        *y = 0;
        return EFI_SUCCESS;
    }

    static inline std::vector<u8> bmp_;
    OemBadgingProtocol protocol_{.GetImage = &GetImage};
    EfiHandle handle_ = nullptr;
};

TEST_F(PostScreenTest, WithoutALogoRowTheEngineDrawsTheLogoAndEveryBadgeAndPublishesTheTable)
{
    InstallAcpi();
    PublishLogos({PatternBmp(400, 100), PatternBmp(16, 8)});
    const OneBadge badge(PatternBmp(20, 10));
    machine.Screen().Fill(0, 0, 1024, 768, {1, 2, 3, 0});

    machine.Run([] { DefaultDrawPostLogo(); });

    EXPECT_EQ(machine.Screen().Pixel(312, 243), PatternAt(0, 0)) << "the logo, centred";
    EXPECT_EQ(machine.Screen().Pixel(0, 758), PatternAt(0, 0)) << "the badge";
    EXPECT_EQ(machine.Screen().Pixel(1008, 760), (Pixel{1, 2, 3, 0})) << "no corner image of the board maker's";
    ASSERT_EQ(acpi.tables.size(), 1u);
    const std::vector<u8>& table = acpi.tables.begin()->second;
    EXPECT_EQ(At<u32>(table, 48), 0u) << "the table covers the logo and the badge";
    EXPECT_EQ(At<u32>(table, 52), 243u);
}

TEST_F(PostScreenTest, TheEnginesOwnLogoDrawingKeepsTheScreensSizeForTheImagesThatStart)
{
    PublishLogos({PatternBmp(400, 100)});
    SetGopModeByResolution(800, 600);
    machine.Run([] { DefaultDrawPostLogo(); });
    EXPECT_EQ(machine.Screen().Width(), 1024u) << "the preferred mode, 1024 x 768 without an EDID";
    EXPECT_EQ(PostScreen().logoWidth, 1024u);
    EXPECT_EQ(PostScreen().logoHeight, 768u);
    PostScreen().logoWidth = PostScreen().logoHeight = 0;
}

TEST_F(PostScreenTest, ANewLogoReplacesTheTableBeforeIt)
{
    InstallAcpi();
    PublishLogos({PatternBmp(40, 20)});
    machine.Run([] { ShowPostLogo(); });
    machine.Run([] { ShowPostLogo(); });
    EXPECT_EQ(acpi.tables.size(), 1u);
}

TEST_F(PostScreenTest, AVariantMissingFromTheLogoFileFallsBackOnTheDefaultLogo)
{
    const std::vector<u8> chinese{'z', 'h', '-', 'c', 'h', 's', 0};
    machine.Nvram().Write(u"PlatformLang", GlobalVariableGuid, VariableAttributes(7), chinese);
    PublishLogos({PatternBmp(40, 20), PatternBmp(8, 8)});
    EXPECT_EQ(ChooseLogoVariant(), LogoVariant::SimplifiedChinese);
    machine.Run([] { ShowPostLogo(); });
    EXPECT_EQ(machine.Screen().Pixel(492, 283), PatternAt(0, 0)) << "the default logo";
    EXPECT_EQ(machine.Screen().Pixel(1016, 760), PatternAt(0, 0)) << "its corner image";
}

// The processor and memory that the board describes, for the choice of the logo variant.
struct MachineDescription {
    CpuInfoProtocol cpu{GetInfo};
    CpuInfoRecord record{};
    SpdDataProtocol spd{};

    static EFI_STATUS EFIAPI GetInfo(CpuInfoProtocol* self, usize, CpuInfoRecord** info)
    {
        *info = &reinterpret_cast<MachineDescription*>(self)->record;
        return EFI_SUCCESS;
    }
};

TEST(PostLogo, TheConfigurationVariantNeedsTheMarkedProcessorMemoryAndTheLogoOption)
{
    struct Case {
        const char* what;
        const char* brand;
        std::array<u16, 4> modules;
        u8 capability;
        u8 logoOption;
        bool processor;
        LogoVariant variant;
    };
    const Case cases[] = {
        {"all hold", "Core i7-8700K", {8192, 8192, 0, 0}, 1, 1, true, LogoVariant::Configuration},
        {"four of 4096", "Core i7-8700K", {4096, 4096, 4096, 4096}, 1, 1, true, LogoVariant::Configuration},
        {"a 0T processor", "Core i5-8400T", {8192, 8192, 0, 0}, 1, 1, true, LogoVariant::Default},
        {"a 0S processor", "Core i5-9400S", {8192, 8192, 0, 0}, 1, 1, true, LogoVariant::Default},
        {"three modules", "Core i7-8700K", {8192, 8192, 8192, 0}, 1, 1, true, LogoVariant::Default},
        {"modules of 2048", "Core i7-8700K", {2048, 2048, 0, 0}, 1, 1, true, LogoVariant::Default},
        {"no capability", "Core i7-8700K", {8192, 8192, 0, 0}, 0, 1, true, LogoVariant::Default},
        {"the option off", "Core i7-8700K", {8192, 8192, 0, 0}, 1, 0, true, LogoVariant::Default},
        {"no processor service", "Core i7-8700K", {8192, 8192, 0, 0}, 1, 1, false, LogoVariant::Default},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Machine machine;
        machine.Attach();
        MachineDescription description;
        description.record.brandString = test.brand;
        description.spd.moduleSizes = test.modules;
        description.spd.capabilities[1] = test.capability;
        if (test.processor)
            ASSERT_TRUE(InstallInterface(CpuInfoProtocol::Id, &description.cpu));
        ASSERT_TRUE(InstallInterface(SpdDataProtocol::Id, &description.spd));
        std::vector<u8> setup(sizeof(SetupVariable));
        setup[offsetof(SetupVariable, logo)] = test.logoOption;
        machine.Nvram().Write(u"Setup", SetupVariableGuid, VariableAttributes::StoredForAll, setup);
        EXPECT_EQ(ChooseLogoVariant(), test.variant);
    }
}

TEST_F(PostScreenTest, BadgingImagesTakeThePlaceOfTheCornerImage)
{
    PublishLogos({PatternBmp(40, 20), PatternBmp(8, 8)});
    const OneBadge badge(PatternBmp(20, 10));
    machine.Screen().Fill(0, 0, 1024, 768, {1, 2, 3, 0});
    machine.Run([] { ShowPostLogo(); });
    EXPECT_EQ(machine.Screen().Pixel(0, 758), PatternAt(0, 0)) << "the badging image";
    EXPECT_EQ(machine.Screen().Pixel(1016, 760), (Pixel{1, 2, 3, 0})) << "no corner image";
    EXPECT_EQ(RestoreLogoCorner(), EFI_NOT_FOUND) << "no corner background is published";
}

TEST_F(PostScreenTest, AnAnimatedLogoRunsUntilSetupIsRequestedAndIsNotClaimedAsShown)
{
    InstallAcpi();
    PublishLogos({ReadFixture("gif-animated.gif")});
    Post().state = PostState::WaitingForKeys;
    machine.Run([] { ShowPostLogo(); });
    ASSERT_EQ(RunningGifAnimationCount(), 1u);
    ASSERT_EQ(acpi.tables.size(), 1u);
    EXPECT_EQ(acpi.tables.begin()->second[38], 0) << "an animation is not the captured picture";

    const usize writes = machine.Screen().Writes();
    machine.Advance(1s);
    EXPECT_GT(machine.Screen().Writes(), writes) << "frames go on";
    EXPECT_EQ(RunningGifAnimationCount(), 1u);

    Post().setupRequested = true;
    machine.Advance(1s);
    EXPECT_EQ(RunningGifAnimationCount(), 0u);
    EXPECT_EQ(machine.Screen().Pixel(512, 300), (Pixel{0, 0, 0, 0})) << "the logo screen is cleared";
    Post().setupRequested = false;
}

TEST_F(PostScreenTest, TheSignOnLineComesFromTheBoardsRecordOrFromOurVersionLine)
{
    RegisterStrings();
    EXPECT_EQ(SignOnLines(), std::vector<String>{u"Version 2.17.1249. Copyright (C) 2018 Torvex"})
        << "no record: the version line";

    const auto record = [](u8 version, std::string_view texts) {
        std::vector<u8> bytes{'$', 'S', 'G', 'N', '$', version, 0, 0};
        bytes.insert(bytes.end(), texts.begin(), texts.end());
        return VolumeBuilder::Freeform(SignOnSubtype, bytes);
    };
    VolumeBuilder builder;
    builder.File(SignOnFile, FvFileType::Freeform,
                 {record(2, std::string_view("Board %x.%02x %s (%04x)\0Line two\0", 33))});
    Publish(builder);
    EXPECT_EQ(SignOnLines(), (std::vector<String>{u"Board 2.17  (2018)", u"Line two"}))
        << "a directive without its argument prints nothing";
}

TEST(PostSignOn, AnInvalidRecordPrintsNothing)
{
    for (const auto& [version, texts] :
         {std::pair<u8, std::string_view>{1, std::string_view("Old\0", 4)}, {2, "No end of the format"}}) {
        Machine again;
        again.Attach();
        std::vector<u8> bytes{'$', 'S', 'G', 'N', '$', version, 0, 0};
        bytes.insert(bytes.end(), texts.begin(), texts.end());
        VolumeBuilder builder;
        builder.File(SignOnFile, FvFileType::Freeform, {VolumeBuilder::Freeform(SignOnSubtype, bytes)});
        std::vector<u8> volume = builder.Build();
        auto& dxe = *static_cast<EfiDxeServices*>(FindConfigurationTable(EfiDxeServices::Id));
        EfiHandle handle = nullptr;
        ASSERT_EQ(dxe.ProcessFirmwareVolume(volume.data(), volume.size(), &handle), EFI_SUCCESS);
        EXPECT_TRUE(SignOnLines().empty()) << "version " << int(version);
    }
}

// The board's CMOS, with one token set.
struct Cmos {
    CmosAccessProtocol protocol{Reserved, Read, Write};
    u16 token = 0;
    u8 value = 0;

    static EFI_STATUS EFIAPI Reserved(CmosAccessProtocol*) { return EFI_UNSUPPORTED; }
    static EFI_STATUS EFIAPI Read(CmosAccessProtocol* self, u16 token, u8* value)
    {
        const Cmos& cmos = *reinterpret_cast<Cmos*>(self);
        *value = token == cmos.token ? cmos.value : 0;
        return EFI_SUCCESS;
    }
    static EFI_STATUS EFIAPI Write(CmosAccessProtocol*, u16, u8) { return EFI_UNSUPPORTED; }
};

TEST_F(PostScreenTest, TheBannerNamesTheBoardAndHintsAtTheKeysUnlessACmosWarningIsPending)
{
    EXPECT_TRUE(PostBannerLines().empty()) << "no board information";
    BoardInfoProtocol board{};
    board.modelNameText = "Z790 TORVEX";
    board.versionText = "P1.20";
    ASSERT_TRUE(InstallInterface(BoardInfoProtocol::Id, &board));
    RegisterStrings();
    EXPECT_EQ(PostBannerLines(),
              (std::vector<String>{u"Z790 TORVEX UEFI P1.20",
                                   u"Press F2 or DEL to run Setup.\r\nPress F11 for Boot Menu.\r\n"}));
    // In every language: the glyphs that the firmware's font lacks come with our string package.
    SetCurrentLanguage("de-DE");
    EXPECT_EQ(PostBannerLines().back(), u"F2 oder ENTF öffnet das Setup.\r\nF11 öffnet das Startmenü.\r\n");
    SetCurrentLanguage("ru-RU");
    EXPECT_EQ(PostBannerLines().back(),
              u"Нажмите F2 или DEL для входа в настройки.\r\nНажмите F11 для меню загрузки.\r\n");
    Cmos cmos{.token = cmos_token::ClockNotSet, .value = 0xA5};
    ASSERT_TRUE(InstallInterface(CmosAccessProtocol::Id, &cmos.protocol));
    EXPECT_EQ(PostBannerLines(), std::vector<String>{u"Z790 TORVEX UEFI P1.20"});
}

TEST(BootGraphicsTableBuild, SumsToZeroAndSaysWhetherThePictureIsShown)
{
    const BootGraphicsTable shown = BuildBgrtTable(0x12345678, 312, 243, true);
    const BootGraphicsTable animated = BuildBgrtTable(0x12345678, 312, 243, false);
    EXPECT_EQ(SumBytes(BytesOf(shown)), 0);
    EXPECT_EQ(SumBytes(BytesOf(animated)), 0);
    EXPECT_EQ(shown.status, 1);
    EXPECT_EQ(animated.status, 0);
    EXPECT_EQ(static_cast<u8>(animated.checksum - shown.checksum), 1);
    EXPECT_EQ(std::string(shown.oemTableId, 8), std::string("Z O R \0\0", 8));
    EXPECT_EQ(std::string(shown.creatorId, 4), "ZOR ");
}

TEST_F(PostScreenTest, TheLogoScreenIsPutBackAfterTheConsolesReadyHookAndTheTextScreenIsRepainted)
{
    PostScreen().quietBoot = true;
    machine.Screen().Fill(100, 100, 20, 20, {9, 8, 7, 0});
    ScreenCopy copy = SaveGraphicsScreen();
    ASSERT_EQ(copy.width, 1024u);
    machine.Screen().Fill(0, 0, 1024, 768, {0, 0, 255, 0});  // A member of the hook drew over the logo.
    machine.Run([&] { RestoreGraphicsScreen(std::move(copy)); });
    EXPECT_EQ(machine.Screen().Pixel(105, 105), (Pixel{9, 8, 7, 0}));
    EXPECT_EQ(machine.Screen().Pixel(0, 0), (Pixel{0, 0, 0, 0}));

    // On the text POST screen nothing is kept: the text screen is written anew instead.
    PostScreen().quietBoot = false;
    EXPECT_TRUE(SaveGraphicsScreen().pixels.empty());
    SetTextSize(machine.Text().Rows(), machine.Text().Columns());
    ASSERT_EQ(CreateShadowScreens(), EFI_SUCCESS);
    PrintPostMessage(u"Memory test passed", true);
    machine.Text().Protocol()->ClearScreen(machine.Text().Protocol());
    ASSERT_FALSE(machine.Text().Shows(u"Memory test passed"));
    machine.Run([] { RestoreGraphicsScreen({}); });
    EXPECT_TRUE(machine.Text().Shows(u"Memory test passed"));
    ShadowScreen().drawn.reset();
    ShadowScreen().onScreen.reset();
}

}  // namespace
