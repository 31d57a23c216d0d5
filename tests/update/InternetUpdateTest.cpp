#include <gtest/gtest.h>

#include "BuildSettings.h"
#include "board/services/BoardInfo.h"
#include "core/support/Protocols.h"
#include "tests/ui/dialogs/DialogFixture.h"
#include "tests/update/RecordedBoxes.h"
#include "tests/update/ScriptedNetwork.h"
#include "tests/update/ZipFixture.h"
#include "update/flash/FlashScreens.h"
#include "update/internet/InternetUpdate.h"

namespace {

std::string Descriptor(std::string_view version)
{
    return "<Update><Bios Version=\"P" + std::string(version) +
           "\" Type=\"Normal\"><Description>Adds support for new processors</Description>"
           "<File OS=\"BIOS\">/TX1/TX1 (" +
           std::string(version) + ").zip</File></Bios></Update>";
}

constexpr std::string_view InfoPath = "/support/JexaUpdate.asp?Model=Torvex%20TX-1%20Reference";
constexpr std::string_view DefaultArchivePath = "/downloadsite/TX1/TX1%20%281.30%29.zip";

class InternetUpdateTest : public DialogFixture {
protected:
    InternetUpdateTest()
    {
        ScriptedNetwork::Current() = &net_;
        EXPECT_EQ(InstallBoardInfo(), EFI_SUCCESS);
        machine_.Nvram().Write(u"NetConfigData", BoardVariableGuid, VariableAttributes::StoredForAll, settings_);
        net_.bodies[std::string(InfoPath)] = Descriptor("1.30");
        const std::string archive = [] {
            const std::vector<u8> zip = ZipWithOneMember("TX1.ROM", FirmwareLikeImage(1 << 20));
            return std::string(zip.begin(), zip.end());
        }();
        net_.bodies[std::string(DefaultArchivePath)] = archive;
    }
    ~InternetUpdateTest() override { ScriptedNetwork::Current() = nullptr; }

    void WithNetwork()
    {
        EXPECT_TRUE(InstallProtocol(ScriptedNetworkClient));
        EXPECT_TRUE(InstallProtocol(ScriptedDownloadServer));
    }

    // Runs the update to its end; the offer, when one is made, is taken or declined. Without a key in the first 0.3
    // seconds the run is a normal one.
    void Run(bool interactive = true, bool takeOffer = true)
    {
        RecordedBoxes::shown.clear();
        offered_ = false;
        Open([this, interactive] { status_ = RunInternetUpdate(OwnStrings(), interactive); });
        machine_.Advance(std::chrono::milliseconds(300));
        if (!Finished()) {
            // The update dialog waits with Cancel focused.
            offered_ = true;
            if (takeOffer)
                Press({hosted::keys::Left, hosted::keys::Enter});
            else
                Press({hosted::keys::Enter});
        }
        EXPECT_TRUE(Finished());
    }

    void ExpectReleased()
    {
        EXPECT_EQ(net_.socketsClosed, net_.socketsOpened);
        EXPECT_EQ(net_.shutDown, net_.initialised);
        EXPECT_EQ(net_.disconnects, static_cast<int>(net_.connectedTo.size()));
    }

    std::vector<u8> Settings() { return *machine_.Nvram().Read(u"NetConfigData", BoardVariableGuid); }

    RecordedBoxes boxes_;
    ScriptedNetwork net_;
    std::vector<u8> settings_ = std::vector<u8>(106, 0x3C);
    EFI_STATUS status_ = EFI_NOT_STARTED;
    bool offered_ = false;
};

}  // namespace

TEST_F(InternetUpdateTest, AsksTheServerOffersTheNewerVersionAndDownloadsIt)
{
    WithNetwork();
    const usize writes = machine_.Nvram().Writes();
    Run();
    EXPECT_TRUE(offered_);
    EXPECT_TRUE(RecordedBoxes::shown.empty());
    EXPECT_EQ(net_.shownWhileStreaming, u"Downloading firmware...");
    EXPECT_FALSE(ProgressPopupShown());

    ASSERT_EQ(net_.requests.size(), 3u);
    EXPECT_EQ(net_.requests[0], "GET " + std::string(InfoPath) + " HTTP/1.1\r\nHost:" +
                                    std::string(BuildSettings::UpdateInfoHost) + "\r\nConnection:Keep-Alive\r\n\r\n");
    EXPECT_EQ(net_.requests[1], "HEAD " + std::string(DefaultArchivePath) +
                                    " HTTP/1.1\r\nHost:" + std::string(BuildSettings::DefaultDownloadHost) +
                                    "\r\nConnection:Keep-Alive\r\n\r\n");
    EXPECT_TRUE(net_.requests[2].starts_with("GET " + std::string(DefaultArchivePath) + " HTTP/1.1\r\n"));
    EXPECT_EQ(net_.connectedTo, (std::vector<u32>{0x500200C0, 0x510200C0})) << "both on port 80, in dotted order";
    EXPECT_EQ(net_.barWhileConnecting, (std::vector<u32>{40, 0})) << "the download's popup starts its bar again";
    EXPECT_EQ(net_.barWhileCompleting, (std::vector<u32>{50, 0}));
    EXPECT_EQ(Settings(), settings_) << "the settings with which the download worked are kept";
    EXPECT_EQ(machine_.Nvram().Writes(), writes + 1);
    ExpectReleased();
}

TEST_F(InternetUpdateTest, AChosenServerWithAPrefixGetsThePathBehindIt)
{
    WithNetwork();
    net_.chooseServer = true;
    net_.chosenPrefix = "/mirror";
    net_.bodies["/mirror/TX1/TX1%20%281.30%29.zip"] = net_.bodies[std::string(DefaultArchivePath)];
    Run();
    ASSERT_EQ(net_.requests.size(), 3u);
    EXPECT_EQ(net_.requests[1],
              "HEAD /mirror/TX1/TX1%20%281.30%29.zip HTTP/1.1\r\nHost:mirror.example\r\nConnection:Keep-Alive\r\n\r\n");
    EXPECT_EQ(net_.connectedTo.back(), net_.chosenAddress);
}

TEST_F(InternetUpdateTest, EachFailureSaysSoAndWritesNothing)
{
    struct Case {
        const char* what;
        std::function<void(ScriptedNetwork&)> arrange;
        std::u16string_view message;
        bool confirm;  // The offer is shown before the failure.
    };
    const Case cases[] = {
        {"no connection", [](ScriptedNetwork& n) { n.connectStatus = EFI_NO_MAPPING; },
         u"Cannot connect to internet, please check your network settings.", false},
        {"same version", [](ScriptedNetwork& n) { n.bodies[std::string(InfoPath)] = Descriptor("1.20"); },
         u"Your firmware version is up to date.", false},
        {"no entry", [](ScriptedNetwork& n) { n.bodies[std::string(InfoPath)] = "<Update></Update>"; },
         u"No firmware update available now.", false},
        {"no dot", [](ScriptedNetwork& n) { n.bodies[std::string(InfoPath)] = Descriptor("130"); },
         u"No firmware update available now.", false},
        {"cut body", [](ScriptedNetwork& n) { n.cutBodyBy = 1; },
         u"Download incomplete, please select download server in network configuration and retry.", true},
        {"damaged archive", [](ScriptedNetwork& n) { n.bodies[std::string(DefaultArchivePath)][40] ^= 0x5A; },
         u"Download incomplete, please select download server in network configuration and retry.", true},
        {"download server down", [](ScriptedNetwork& n) { n.connectFailsAt = 2; }, u"Internet connection error!", true},
    };
    const auto bodies = net_.bodies;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedNetwork fresh;
        fresh.bodies = bodies;
        net_ = fresh;
        c.arrange(net_);
        if (!FindProtocol<NetworkClientProtocol>())
            WithNetwork();
        const usize writes = machine_.Nvram().Writes();
        Run();
        ASSERT_FALSE(RecordedBoxes::shown.empty());
        EXPECT_EQ(RecordedBoxes::shown.back().message, c.message);
        EXPECT_EQ(RecordedBoxes::shown.size(), 1u);
        EXPECT_EQ(offered_, c.confirm);
        EXPECT_FALSE(ProgressPopupShown());
        EXPECT_TRUE(Failed(status_));
        EXPECT_EQ(machine_.Nvram().Writes(), writes);
        ExpectReleased();
    }
}

TEST_F(InternetUpdateTest, WithoutNetworkOrWhenUpToDateAtPostItEnds)
{
    Run();
    ASSERT_EQ(RecordedBoxes::shown.size(), 1u);
    EXPECT_EQ(RecordedBoxes::shown[0].message, u"Internet connection error!");

    WithNetwork();
    net_.bodies[std::string(InfoPath)] = Descriptor("1.20");
    Run(false);
    EXPECT_TRUE(RecordedBoxes::shown.empty()) << "the scheduled run says nothing when the firmware is up to date";
    EXPECT_EQ(status_, EFI_UNSUPPORTED);
    ExpectReleased();
}

TEST_F(InternetUpdateTest, CancelledOfferEndsWithNothingDownloaded)
{
    WithNetwork();
    const usize writes = machine_.Nvram().Writes();
    Run(true, false);
    EXPECT_TRUE(offered_);
    EXPECT_EQ(net_.requests.size(), 1u);
    EXPECT_EQ(machine_.Nvram().Writes(), writes);
    ExpectReleased();
}

TEST_F(InternetUpdateTest, TheTestKeyOffersAnyVersionAndShowsTheServer)
{
    WithNetwork();
    net_.bodies[std::string(InfoPath)] = Descriptor("1.20");
    net_.bodies["/downloadsite/TX1/TX1%20%281.20%29.zip"] = net_.bodies[std::string(DefaultArchivePath)];
    RecordedBoxes::shown.clear();
    Open([this] { status_ = RunInternetUpdate(OwnStrings(), true); });
    Press({static_cast<char16_t>(BuildSettings::UpdateTestKey.front())});
    EXPECT_FALSE(Finished()) << "an equal version is offered";
    Press({hosted::keys::Left, hosted::keys::Enter});
    EXPECT_TRUE(Finished());
    EXPECT_EQ(net_.requests.size(), 3u);
    EXPECT_EQ(net_.shownWhileStreaming, u"Downloading firmware... (192.0.2.81)") << "the download server is shown";
}
