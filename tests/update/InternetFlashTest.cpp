#include <gtest/gtest.h>

#include "core/support/Protocols.h"
#include "tests/update/ScriptedNetwork.h"
#include "tests/update/UpdateMachine.h"
#include "tests/update/ZipFixture.h"
#include "update/flash/FlashScreens.h"
#include "update/internet/InternetUpdate.h"
#include "update/internet/UpdateSchedule.h"

// The internet update on the board, from the scheduled check at POST to the reset: what it downloads goes through the
// flash engine's check, a copy lands on the USB stick, and the simulated flash part is written. The test's HTTP peer
// stands in for the board's network client, whose TCP the hosted firmware does not have.

namespace {

using namespace update_tests;
namespace img = update_images;
namespace k = hosted::keys;

constexpr std::string_view InfoPath = "/support/JexaUpdate.asp?Model=Torvex%20TX-1%20Reference";
constexpr std::string_view ArchivePath = "/downloadsite/TX1/TX1.zip";
constexpr std::u16string_view Programmed = u" Programming success, press Enter to reboot system";

// The board waiting at POST, with a system disk for the flash part unless told otherwise, and a USB stick.
struct NetworkBoard {
    Machine machine;
    hosted::FileTree* disk = nullptr;
    hosted::FileTree& stick = machine.AddUsbStick();
    ScriptedNetwork net;

    NetworkBoard(const std::vector<u8>& download, bool systemDisk = true)
    {
        if (systemDisk)
            disk = &machine.AddDisk();
        const std::vector<u8> seconds{5, 0};
        machine.Nvram().Write(u"Timeout", seconds);
        machine.Nvram().Write(u"TvxBootTimeout", BoardTimeoutGuid, VariableAttributes::StoredForAll, seconds);
        net.bodies[std::string(InfoPath)] =
            "<Update><Bios Version=\"P1.40\" Type=\"Normal\"><Description>Faster boot</Description><File "
            "OS=\"BIOS\">/TX1/TX1.zip</File></Bios></Update>";
        const std::vector<u8> zip = ZipWithOneMember("TX1.ROM", download);
        net.bodies[std::string(ArchivePath)] = std::string(zip.begin(), zip.end());
        ScriptedNetwork::Current() = &net;
        Quietly([this] { machine.Boot(); });
        // From now on checked at every POST; the boot above had no check to make.
        machine.Nvram().Write(u"AutoJexaUpdate", BoardVariableGuid, VariableAttributes::StoredForAll,
                              std::vector<u8>{7, 0, 0, 0, 0, 0, 0, 0});
    }
    ~NetworkBoard() { ScriptedNetwork::Current() = nullptr; }

    template <typename Code>
    static void Quietly(Code code)
    {
#if __has_feature(address_sanitizer)
        // A boot that ends in a reset abandons what it held.
        const __lsan::ScopedDisabler abandoned;
#endif
        code();
    }

    // The scheduled check, as the hand-off at POST runs it, with the test's peer in place of the board's client.
    void RunScheduledCheck()
    {
        Quietly([this] {
            machine.Run([] {
                for (const EfiHandle handle : HandlesWith<NetworkClientProtocol>())
                    UninstallProtocol(handle, *FindProtocol<NetworkClientProtocol>(handle));
                for (const EfiHandle handle : HandlesWith<DownloadServerProtocol>())
                    UninstallProtocol(handle, *FindProtocol<DownloadServerProtocol>(handle));
                InstallProtocol(ScriptedNetworkClient);
                InstallProtocol(ScriptedDownloadServer);
                CheckScheduledInternetUpdate();
            });
            // No key comes in the first 0.3 seconds: the run is a normal one.
            machine.Advance(std::chrono::milliseconds(300));
        });
    }

    void Press(std::initializer_list<hosted::Key> keys)
    {
        Quietly([&] { machine.Press(keys); });
    }
    // The offer waits with Cancel focused.
    void TakeTheOffer() { Press({k::Left, k::Enter}); }

    std::u16string Message() const
    {
        const MessageBoxWindow* box = RunningMessageBox();
        return box ? std::u16string(box->Message()) : std::u16string();
    }
    std::vector<u8> Flash() const
    {
        return disk ? disk->Read(u"\\FLASH.ROM").value_or(std::vector<u8>{}) : std::vector<u8>{};
    }
    std::optional<std::vector<u8>> UsbCopy() const { return stick.Read(u"\\K3390.ROM"); }
};

}  // namespace

TEST(InternetFlash, AVerifiedDownloadIsCopiedProgrammedAndTheMachineResets)
{
    const std::vector<u8> rom = img::Rom({.minor = 40}, 0x66);
    NetworkBoard board(rom);
    board.RunScheduledCheck();
    board.TakeTheOffer();
    EXPECT_EQ(board.Message(), Programmed);
    EXPECT_FALSE(board.machine.WasReset()) << "the reset waits for Enter";
    EXPECT_EQ(board.UsbCopy(), rom) << "the copy is exactly the image";
    board.Press({k::Enter});
    ASSERT_TRUE(board.machine.WasReset());
    EXPECT_EQ(board.Flash(), rom);
}

TEST(InternetFlash, ARefusedDownloadIsNeitherCopiedNorProgrammed)
{
    const struct {
        const char* what;
        std::vector<u8> download;
    } cases[] = {
        {"a broken seal",
         [] {
             auto rom = img::Rom({.minor = 40});
             rom[100] ^= 1;
             return rom;
         }()},
        {"a file of another size", std::vector<u8>(FlashSize / 2, 0x5A)},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        NetworkBoard board(each.download);
        board.RunScheduledCheck();
        board.TakeTheOffer();
        EXPECT_EQ(board.Message(), u"Secure Flash check fail!");
        board.Press({k::Enter});
        EXPECT_EQ(board.Message(), u"");
        EXPECT_FALSE(board.machine.WasReset());
        EXPECT_TRUE(board.Flash().empty());
        EXPECT_FALSE(board.UsbCopy().has_value());
        EXPECT_FALSE(ProgressPopupShown());
    }
}

TEST(InternetFlash, AFailedProgrammingNeverSaysSuccess)
{
    const std::vector<u8> rom = img::Rom({.minor = 40});
    NetworkBoard board(rom, false);  // The engine has no part to write.
    board.RunScheduledCheck();
    board.TakeTheOffer();
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(board.Message(), u"UEFI verify error! Press Enter to flash UEFI again.") << attempt;
        board.Press({k::Enter});
    }
    EXPECT_NE(board.Message(), Programmed);
    EXPECT_TRUE(board.machine.WasReset()) << "a part that failed every attempt is reset, as after the update from disk";
}
