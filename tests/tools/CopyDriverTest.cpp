#include "PostServicesProtocol.h"
#include "core/support/File.h"
#include "core/support/PostState.h"
#include "tests/tools/ToolFixture.h"
#include "tools/copydriver/CopyDriverTool.h"
#include "uefi/SimpleFileSystem.h"

namespace {

namespace k = hosted::keys;

std::vector<u8> Bytes(usize size, u8 seed)
{
    std::vector<u8> bytes(size);
    for (usize i = 0; i < size; ++i)
        bytes[i] = static_cast<u8>(seed + i * 7);
    return bytes;
}

// A support disc with a driver tree: nested folders, a file larger than one chunk, an empty file.
void SupportDisc(hosted::FileTree& disc)
{
    disc.Write(u"\\SATADRV\\SETUP.INF", Bytes(300, 1));
    disc.Write(u"\\SATADRV\\X64\\STOR.SYS", Bytes(10000, 2));
    disc.Write(u"\\SATADRV\\X64\\EMPTY.CAT", {});
    disc.Write(u"\\SATADRV\\X64\\DEEP\\ER\\NOTE.TXT", Bytes(5, 3));
    disc.MakeFolder(u"\\SATADRV\\EMPTYDIR");
    disc.Write(u"\\OTHER\\README.TXT", Bytes(10, 4));
}

class CopyDriver : public ToolFixture {
protected:
    // The POST services are there, and POST waits for keys, as when a driver starts the tool from setup.
    explicit CopyDriver(const std::function<void(Machine&)>& disks) : ToolFixture(disks)
    {
        EXPECT_TRUE(InstallProtocol(post_));
        Post().state = PostState::WaitingForKeys;
    }
    ~CopyDriver() override { Post().state = PostState::DriverStart; }

    // The tool, as a driver starts it, with the POST services there.
    EFI_STATUS Run(std::initializer_list<hosted::Key> keys)
    {
        status_ = EFI_NOT_STARTED;
        Open([this] { status_ = RunCopyDriver(); });
        for (const hosted::Key key : keys)
            Press({key});
        EXPECT_TRUE(Finished());
        return status_;
    }

    EFI_STATUS status_ = EFI_NOT_STARTED;
    PostServicesProtocol post_{};
};

class CopyDriverToStick : public CopyDriver {
protected:
    CopyDriverToStick()
        : CopyDriver([](Machine& machine) {
              SupportDisc(machine.AddDisc());
              machine.AddDisk(u"SYSTEM");
              machine.AddUsbStick(u"STICK");
          })
    {
    }
    hosted::FileTree& Disc() { return *machine_.Disks()[0]; }
    hosted::FileTree& Stick() { return *machine_.Disks()[2]; }
};

TEST_F(CopyDriverToStick, TheDriverTreeArrivesWholeInTheStickRootReplacingReadOnlyNamesakes)
{
    Stick().Write(u"\\SETUP.INF", Bytes(4000, 9));
    Stick().Write(u"\\X64\\STOR.SYS", Bytes(20000, 9));
    Stick().Root().children.front()->attributes = FileAttributes::ReadOnly;
    // The only stick is offered in the list, and Enter takes it.
    ASSERT_EQ(Run({k::Enter}), EFI_SUCCESS);
    for (const auto* path : {u"\\SETUP.INF", u"\\X64\\STOR.SYS", u"\\X64\\EMPTY.CAT", u"\\X64\\DEEP\\ER\\NOTE.TXT"}) {
        const std::u16string from = std::u16string(u"\\SATADRV") + path;
        EXPECT_EQ(Stick().Read(path), Disc().Read(from)) << std::string(from.begin(), from.end());
    }
    EXPECT_TRUE(Stick().Exists(u"\\EMPTYDIR"));
    EXPECT_FALSE(Stick().Exists(u"\\README.TXT"));
    EXPECT_FALSE(Stick().Exists(u"\\SATADRV"));
}

TEST_F(CopyDriverToStick, AFullStickStopsAtTheFirstFailureAndLeavingTheListCopiesNothing)
{
    EXPECT_EQ(Run({k::Escape}), EFI_ABORTED);
    EXPECT_TRUE(Stick().List(u"\\").empty());

    Stick().FailWrites(EFI_VOLUME_FULL, SIZE_MAX);
    EXPECT_EQ(Run({k::Enter, k::Enter}), EFI_VOLUME_FULL) << "the error box is answered";
}

class CopyDriverWithoutDisc : public CopyDriver {
protected:
    CopyDriverWithoutDisc()
        : CopyDriver([](Machine& machine) {
              // A stick that holds the folder is no support disc.
              SupportDisc(machine.AddUsbStick(u"COPY"));
          })
    {
    }
};

TEST_F(CopyDriverWithoutDisc, NoDiscAndNoStickEachGiveTheirMessage)
{
    EXPECT_EQ(Run({k::Enter}), EFI_UNSUPPORTED) << "the insert-CD box is answered";
    EXPECT_FALSE(SelectCopyVolume(false, IsSupportDiscVolume));
    EXPECT_TRUE(SelectCopyVolume(false, IsUsbVolume));
}

class CopyDriverWithoutStick : public CopyDriver {
protected:
    CopyDriverWithoutStick() : CopyDriver([](Machine& machine) { SupportDisc(machine.AddDisc()); }) {}
};

TEST_F(CopyDriverWithoutStick, NoStickGivesItsMessage)
{
    EXPECT_EQ(Run({k::Enter}), EFI_UNSUPPORTED) << "the connect-USB box is answered";
    EXPECT_TRUE(SelectCopyVolume(false, IsSupportDiscVolume));
}

}  // namespace
