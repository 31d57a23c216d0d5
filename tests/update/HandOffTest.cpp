#include <gtest/gtest.h>

#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "tests/update/UpdateMachine.h"
#include "update/flash/FlashScreens.h"

namespace {

using namespace update_tests;
namespace img = update_images;

constexpr usize MeRegion = 2 << 20;

std::vector<u8> UtilityRecord(u8 flags, std::u16string_view path)
{
    std::vector<u8> record(9, 0);
    record[1] = flags;
    const auto name = Utf16(path, true);
    record.insert(record.end(), name.begin(), name.end());
    return record;
}

bool Same(std::span<const u8> a, std::span<const u8> b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool Erased(std::span<const u8> bytes)
{
    return std::ranges::all_of(bytes, [](u8 b) { return b == 0xFF; });
}

struct RequestBoard : UpdateMachine {
    std::vector<u8> rom = img::Rom({.minor = 40}, 0x77);

    RequestBoard() : UpdateMachine(0) { stick.Write(u"\\K3390NEW.ROM", rom); }
};

TEST(UpdateHandOff, AFileRequestIsFlashedOnceAndIsGoneBeforeTheReset)
{
    RequestBoard board;
    board.Request(u"MeReFlash", std::vector<u8>{1});
    board.Request(u"SelRomFile", Utf16(u"\\K3390NEW.ROM"));
    board.Boot();
    EXPECT_EQ(board.Message(), u" Programming success, press Enter to reboot system");
    EXPECT_FALSE(board.HasRequest(u"MeReFlash"));
    EXPECT_FALSE(board.HasRequest(u"SelRomFile"));
    board.Press({hosted::keys::Enter});
    ASSERT_TRUE(board.machine.WasReset());
    EXPECT_EQ(board.Flash(), board.rom);
    // The next boot has nothing to do.
    hosted::DebugConsole().clear();
    board.Boot();
    EXPECT_FALSE(board.machine.WasReset());
}

TEST(UpdateHandOff, ARequestForAMissingFileIsDropped)
{
    RequestBoard missing;
    missing.Request(u"MeReFlash", std::vector<u8>{1});
    missing.Request(u"SelRomFile", Utf16(u"\\GONE.ROM"));
    missing.Boot();
    EXPECT_FALSE(missing.machine.WasReset());
    EXPECT_FALSE(missing.HasRequest(u"MeReFlash"));
}

TEST(UpdateHandOff, ARequestOfAnotherKindStays)
{
    RequestBoard other;
    other.Request(u"MeReFlash", std::vector<u8>{2});
    other.Request(u"SelRomFile", Utf16(u"\\K3390NEW.ROM"));
    other.Boot();
    EXPECT_FALSE(other.machine.WasReset());
    EXPECT_TRUE(other.HasRequest(u"MeReFlash"));
    EXPECT_TRUE(other.Flash().empty());
}

// A boot that goes on to POST leaves its screen to the test's end: one such boot to a test, and it comes last.
TEST(UpdateHandOff, AManagementEngineRequestWaitsWhileTheEnginesStatusReadsZero)
{
    RequestBoard board;
    board.Request(u"MeReFlash", std::vector<u8>{4});
    board.Request(u"SelRomFile", Utf16(u"\\K3390NEW.ROM"));
    board.Boot();
    EXPECT_FALSE(board.machine.WasReset());
    EXPECT_TRUE(board.HasRequest(u"MeReFlash"));
    EXPECT_TRUE(board.Flash().empty());
}

TEST(UpdateHandOff, TheManagementEnginesAreaIsWrittenOnceItsStatusChanged)
{
    RequestBoard board;
    board.Request(u"MeReFlash", std::vector<u8>{4});
    board.Request(u"SelRomFile", Utf16(u"\\K3390NEW.ROM"));
    ChipsetRegisters().meStatusLow = 0x03;
    board.Boot();
    ASSERT_TRUE(board.machine.WasReset());
    EXPECT_TRUE(ChipsetRegisters().GlobalResetArmed());
    EXPECT_FALSE(board.HasRequest(u"MeReFlash"));
    EXPECT_FALSE(board.HasRequest(u"SelRomFile"));
    const auto flash = board.Flash();
    ASSERT_EQ(flash.size(), FlashSize);
    EXPECT_TRUE(Same(std::span(flash).first(MeRegion), std::span(board.rom).first(MeRegion)));
    EXPECT_TRUE(Erased(std::span(flash).subspan(MeRegion)));
    ChipsetRegisters().meStatusLow = 0;
}

TEST(UpdateHandOff, AWholeRomRequestTakesTwoBootsAndWritesTheFilesLast16MiB)
{
    RequestBoard board;
    const auto capsule = img::Capsule(board.rom);  // 16 MiB and 4 KiB.
    board.stick.Write(u"\\K3390NEW.CAP", capsule);
    board.Request(u"TvxDFUtility", UtilityRecord(0x08, u"\\K3390NEW.CAP"));
    board.Boot();
    ASSERT_TRUE(board.machine.WasReset());
    EXPECT_TRUE(ChipsetRegisters().GlobalResetArmed());
    EXPECT_TRUE(board.HasRequest(u"FlashEntireROM"));
    EXPECT_TRUE(board.HasRequest(u"TvxDFUtility"));
    EXPECT_TRUE(board.Flash().empty());

    board.Boot();
    ASSERT_TRUE(board.machine.WasReset());
    EXPECT_FALSE(board.HasRequest(u"FlashEntireROM"));
    EXPECT_FALSE(board.HasRequest(u"TvxDFUtility"));
    EXPECT_EQ(board.Flash(), board.rom);

    board.Boot();
    EXPECT_FALSE(board.machine.WasReset());
}

TEST(UpdateHandOff, AFirmwareRegionRequestSkipsTheBoardTestAndWritesOnlyThatRegion)
{
    RequestBoard board;
    const auto foreign = img::Rom({.minor = 40}, 0x66, "OTHERBRD");
    board.stick.Write(u"\\ANY.ROM", foreign);
    board.Request(u"TvxDFUtility", UtilityRecord(0x02, u"\\ANY.ROM"));
    board.Boot();
    ASSERT_TRUE(board.machine.WasReset());
    EXPECT_FALSE(ChipsetRegisters().GlobalResetArmed());
    EXPECT_FALSE(board.HasRequest(u"TvxDFUtility"));
    const auto flash = board.Flash();
    ASSERT_EQ(flash.size(), FlashSize);
    EXPECT_TRUE(Erased(std::span(flash).first(MeRegion)));
    EXPECT_TRUE(Same(std::span(flash).subspan(MeRegion), std::span(foreign).subspan(MeRegion)));
}

// Whole ROM, the firmware region, or through the engine. One machine to a test: each leaves the driver's state behind.
class RefusedUtilityImage : public testing::TestWithParam<u8> {};

TEST_P(RefusedUtilityImage, IsNeverWrittenAndItsRequestIsGone)
{
    {
        const u8 flags = GetParam();
        RequestBoard board;
        auto damaged = board.rom;
        damaged[0x1234] ^= 1;
        board.stick.Write(u"\\K3390BAD.ROM", damaged);
        board.Request(u"TvxDFUtility", UtilityRecord(flags, u"\\K3390BAD.ROM"));
        // The whole ROM's second pass.
        if (flags == 0x08)
            board.Request(u"FlashEntireROM", std::vector<u8>{1});
        board.Boot();
        EXPECT_EQ(board.Message(), u"Secure Flash check fail!") << int(flags);
        board.Press({hosted::keys::Enter});
        EXPECT_FALSE(board.machine.WasReset()) << int(flags);
        EXPECT_FALSE(board.HasRequest(u"TvxDFUtility")) << int(flags);
        EXPECT_FALSE(board.HasRequest(u"FlashEntireROM")) << int(flags);
        EXPECT_TRUE(board.Flash().empty()) << int(flags);
    }
}

INSTANTIATE_TEST_SUITE_P(UpdateHandOff, RefusedUtilityImage, testing::Values(u8{0x08}, u8{0x02}, u8{0x00}));

class OrdinaryUtilityRequest : public testing::TestWithParam<u8> {};

TEST_P(OrdinaryUtilityRequest, IsProgrammedByTheEngineQuietlyWhenItAsks)
{
    {
        const u8 flags = GetParam();
        RequestBoard board;
        board.Request(u"TvxDFUtility", UtilityRecord(flags, u"\\K3390NEW.ROM"));
        board.Boot();
        if (flags == 0) {
            EXPECT_EQ(board.Message(), u" Programming success, press Enter to reboot system");
            board.Press({hosted::keys::Enter});
        }
        ASSERT_TRUE(board.machine.WasReset()) << int(flags);
        EXPECT_FALSE(board.HasRequest(u"TvxDFUtility"));
        EXPECT_EQ(board.Flash(), board.rom);
    }
}

INSTANTIATE_TEST_SUITE_P(UpdateHandOff, OrdinaryUtilityRequest, testing::Values(u8{0x00}, u8{0x01}));

TEST(UpdateHandOff, AManagementEngineUtilityRequestBecomesARequestForTheNextBoot)
{
    RequestBoard board;
    board.Request(u"TvxDFUtility", UtilityRecord(0x04, u"\\K3390NEW.ROM"));
    board.Boot();
    ASSERT_TRUE(board.machine.WasReset());
    EXPECT_TRUE(ChipsetRegisters().GlobalResetArmed());
    EXPECT_FALSE(board.HasRequest(u"TvxDFUtility"));
    EXPECT_EQ(board.machine.Nvram().Read(u"MeReFlash", UpdateRequestGuid), std::vector<u8>{4});
    EXPECT_EQ(board.machine.Nvram().Read(u"SelRomFile", UpdateRequestGuid), Utf16(u"\\K3390NEW.ROM"));
}

struct RecoveryBoard : RequestBoard {
    RecoveryBoard()
    {
        std::vector<u8> address(8);
        const u64 at = reinterpret_cast<u64>(rom.data());
        std::memcpy(address.data(), &at, sizeof(at));
        machine.AddGuidHob("DAC3CB98-2295-412E-826D-FDEEA320CF31"_guid, address);
    }
};

TEST(UpdateHandOff, ARecoveryImageInAnOrdinaryBootIsLeftAlone)
{
    RecoveryBoard board;
    board.Boot();
    EXPECT_FALSE(board.machine.WasReset());
    EXPECT_TRUE(board.Flash().empty());
}

TEST(UpdateHandOff, ARecoveryImageIsProgrammedInARecoveryBoot)
{
    RecoveryBoard board;
    board.machine.SetBootMode(0x12);
    board.Boot();
    ASSERT_TRUE(board.machine.WasReset());
    EXPECT_EQ(board.machine.Reset()->type, ResetType::Cold);
    EXPECT_EQ(board.Flash(), board.rom);
}

}  // namespace

namespace {

TEST(UpdateHandOff, ThePostFlowLendsTheEngineOurBoxesProgressAndStrings)
{
    RequestBoard board;
    board.Boot();
    board.machine.Run([] {
        UpdateEngineProtocol* engine = FindProtocol<UpdateEngineProtocol>();
        ASSERT_TRUE(engine);
        EXPECT_TRUE(engine->RunDiskUpdate && engine->ShowMessageBox && engine->ShowProgressPopup &&
                    engine->SetProgressPercent);
        ASSERT_TRUE(engine->GetStringById && engine->NoOperation);
        char16_t* title = engine->GetStringById(OwnStrings(), 448);
        ASSERT_TRUE(title);
        EXPECT_EQ(std::u16string(title), u"Dovra Flash");
        FreePool(title);
        EXPECT_EQ(engine->GetStringById(OwnStrings(), 65535), nullptr);
        EXPECT_EQ(engine->NoOperation(), EFI_SUCCESS);
    });
}

}  // namespace

namespace {

TEST(ProgressPopup, SaysWhatItsKindStandsForUnlessItIsGivenAMessage)
{
    RequestBoard board;
    board.Boot();
    board.machine.Run([] {
        const struct {
            const char16_t* message;
            u8 kind;
            const char16_t* shown;
        } cases[] = {
            {nullptr, 3, u"Do not power off during Intel ME update"},
            {nullptr, 1, u"Do not power off during UEFI update"},
            {nullptr, 7, u"Do not power off during UEFI update"},
            {nullptr, 2, u"Processing Fallsafe feature..."},
            {u"Downloading firmware...", 0, u"Downloading firmware..."},
            {u"Given", 3, u"Given"},
        };
        for (const auto& each : cases) {
            EXPECT_EQ(ShowProgressPopup(u"Dovra Flash", each.message, each.kind), EFI_SUCCESS);
            EXPECT_EQ(ProgressPopupMessage(), each.shown) << int(each.kind);
        }
        DestroyProgressPopup();
        EXPECT_FALSE(ProgressPopupShown());
        SetProgressPercent(40);  // Nothing to move.
    });
}

}  // namespace
