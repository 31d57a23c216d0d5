// The files that the driver writes, with each of their writes failing in turn: a file that is reported as written is
// whole, and one that is not leaves nothing that could be taken for it.
#include <gtest/gtest.h>

#include "core/support/File.h"
#include "core/support/Protocols.h"
#include "core/variables/Saving.h"
#include "render/Capture.h"
#include "tests/firmware/Misuse.h"
#include "tests/tools/ToolFixture.h"
#include "tests/variables/SetupVariables.h"
#include "tools/profiles/ProfileFile.h"
#include "tools/profiles/ProfileFilePage.h"

namespace {

using namespace testing_variables;
namespace k = hosted::keys;

// Opens the root of the first volume that opens, and gives an empty File when none does. The
// profile test calls it once to save and again to read back, so neither use depends on a handle
// that the other left open.
File StickRoot()
{
    for (const EfiHandle handle : HandlesWith<EfiSimpleFileSystemProtocol>())
        if (auto volume = File::OpenVolume(handle))
            return std::move(*volume);
    return File();
}

TEST(FileFaults, EachWriteOfAScreenCaptureFailingInTurnLeavesAWholeImageOrAFailure)
{
    Machine machine;
    // The capture is named by the clock: 2024-03-05 14:07:09 gives 240305140709.BMP, the name read
    // below.
    machine.Clock().SetWallClock({.year = 2024, .month = 3, .day = 5, .hour = 14, .minute = 7, .second = 9});
    hosted::FileTree& stick = machine.AddUsbStick();
    machine.Attach();
    ASSERT_EQ(CaptureScreen(), EFI_SUCCESS);
    const auto whole = stick.Read(u"\\240305140709.BMP");
    ASSERT_TRUE(whole);
    // The loop needs no count of writes. `failing` is how many writes pass before the one that
    // fails, so a capture of three writes fails in runs 0, 1 and 2, and run 3 ends the loop.
    for (usize failing = 0;; ++failing) {
        SCOPED_TRACE("write " + std::to_string(failing) + " failing");
        // An image from the run before would otherwise pass for this run's.
        for (const std::u16string& name : stick.List(u"\\"))
            stick.Remove(u"\\" + name);
        stick.FailWrites(EFI_DEVICE_ERROR, 1, failing);
        const EFI_STATUS status = CaptureScreen();
        // A fault still pending was never met. This is asked before StopFailing calls the fault
        // off.
        const bool failed = !stick.FailurePending();
        stick.StopFailing();
        for (const std::u16string& name : stick.List(u"\\")) {
            const auto file = stick.Read(u"\\" + name);
            if (Succeeded(status))
                EXPECT_EQ(file, whole) << hosted::Narrow(name) << " is reported as written but is not whole";
        }
        // The loop above checks nothing in an empty directory, so a success without a file is
        // caught here.
        if (Succeeded(status))
            EXPECT_FALSE(stick.List(u"\\").empty()) << "reported as written, but no file is there";
        if (!failed)
            break;
    }
}

class ProfileFileFaults : public ToolFixture {
protected:
    ProfileFileFaults() : ToolFixture([](Machine& machine) { machine.AddUsbStick(); })
    {
        // Stored before the cache is built, so that Build finds a Setup variable to read.
        machine_.Nvram().Write(u"Setup", BoardGuid, VariableAttributes::StoredForAll,
                               std::vector<u8>{1, 2, 3, 4, 5, 6, 7, 8});
        EXPECT_EQ(VariableCache().Build(), EFI_SUCCESS);
        SetupExit() = {};
    }
    ~ProfileFileFaults() override { SetupExit() = {}; }

    // As a member, it is constructed before the constructor's body runs, and so before Build.
    SetupVariables variables_;
};

TEST_F(ProfileFileFaults, EachWriteOfAProfileFileFailingInTurnLeavesAWholeProfileOrNoneThatIsListed)
{
    hosted::FileTree& stick = *machine_.Disks().front();
    for (usize failing = 0;; ++failing) {
        SCOPED_TRACE("write " + std::to_string(failing) + " failing");
        stick.Remove(u"\\QUIET.BIN");
        stick.FailWrites(EFI_DEVICE_ERROR, 1, failing);
        // An error to begin with, so that only WriteProfileFile itself can turn the run into a
        // success.
        EFI_STATUS status = EFI_NOT_STARTED;
        Open([&] {
            status = WriteProfileFile([](Bytes contents) { return SaveFile(StickRoot(), u"QUIET.BIN", contents); });
        });
        // The proposed name, then the box that says how it went.
        for (int key = 0; key < 4 && !Finished(); ++key)
            Press({k::Enter});
        ASSERT_TRUE(Finished());
        const bool failed = !stick.FailurePending();
        stick.StopFailing();
        const auto saved = StickRoot().Open(u"QUIET.BIN");
        if (Succeeded(status)) {
            ASSERT_TRUE(saved);
            EXPECT_EQ(stick.Read(u"\\QUIET.BIN")->size(), UserProfileFileLength);
            EXPECT_TRUE(IsListedProfileFile(*saved));
        } else if (saved) {
            // A failed write may leave a file behind, as long as the listing refuses it.
            EXPECT_FALSE(IsListedProfileFile(*saved)) << "a profile that could not be written is offered for loading";
        }
        if (!failed)
            break;
    }
}

}  // namespace
