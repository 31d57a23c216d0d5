#include "core/support/Protocols.h"
#include "strings/Dialogs.h"
#include "strings/Widgets.h"
#include "tests/ui/dialogs/DialogFixture.h"
#include "ui/dialogs/FileBrowser.h"

namespace {

namespace k = hosted::keys;

using ByteList = std::vector<u8>;

const ByteList Old{'o', 'l', 'd'};
const ByteList New{'n', 'e', 'w', '!'};

class FileDialog : public DialogFixture {
protected:
    explicit FileDialog(u32 mode = 1)
        : DialogFixture(mode, [](Machine& machine) {
              hosted::FileTree& stick = machine.AddUsbStick(u"STICK");
              stick.MakeFolder(u"\\PROFILES");
              stick.Write(u"\\PROFILES\\fast.bin", ByteList{'f'});
              stick.Write(u"\\PROFILES\\notes.txt", ByteList{'t'});
              stick.Write(u"\\old.BIN", Old);
          })
    {
        stick = machine_.Disks().back();
    }

    std::unique_ptr<FileBrowserDialog> Make(bool save, StringView filter)
    {
        auto made = FileBrowserDialog::Create();
        EXPECT_TRUE(made.has_value());
        std::unique_ptr<FileBrowserDialog> dialog = std::move(*made);
        dialog->isSave = save;
        dialog->filter = String(filter);
        EXPECT_EQ(dialog->Initialize(nullptr), EFI_SUCCESS);
        dialog->onSave = [this](FileBrowserDialog&, const File& file) {
            return failSave ? EFI_DEVICE_ERROR : file.Write(written);
        };
        dialog->onLoad = [this](FileBrowserDialog&, const File& file) {
            auto data = file.ReadAll();
            if (!data)
                return data.error();
            loaded.assign(data->begin(), data->end());
            return EFI_SUCCESS;
        };
        EXPECT_EQ(dialog->Draw(), EFI_SUCCESS);
        return dialog;
    }

    // Opens the stick's root as the user would through the disk bar's list.
    void ChooseStick(FileBrowserDialog& dialog)
    {
        auto volumes = EnumerateVolumes(dialog.isSave);
        ASSERT_TRUE(volumes);
        ASSERT_FALSE(volumes->empty());
        ASSERT_EQ(dialog.ChooseVolume(volumes->back()), EFI_SUCCESS);
    }

    static std::vector<String> Names(const FileBrowserDialog& dialog)
    {
        std::vector<String> names;
        for (const DirectoryEntry& entry : dialog.entries)
            names.push_back(entry.name);
        return names;
    }

    EFI_STATUS ConfirmAnswering(FileBrowserDialog& dialog, std::initializer_list<hosted::Key> keys)
    {
        EFI_STATUS status = EFI_NOT_STARTED;
        Open([&] { status = dialog.Confirm(); });
        if (keys.size() != 0) {
            EXPECT_FALSE(Finished()) << "a box asks first";
            Press(keys);
        }
        EXPECT_TRUE(Finished());
        return status;
    }

    // Of the rows from `top` down, in red, green and blue.
    static usize DifferingPixels(ConstSurface shown, ConstSurface wanted, i32 top)
    {
        usize count = 0;
        for (i32 row = top; row < shown.height; ++row)
            for (i32 column = 0; column < shown.width; ++column)
                count += ((shown.At(column, row) ^ wanted.At(column, row)) & 0xFFFFFF) != 0;
        return count;
    }

    hosted::FileTree* stick = nullptr;
    ByteList written = New;
    ByteList loaded;
    bool failSave = false;
};

TEST_F(FileDialog, SavesTheNameWithTheFiltersExtensionAndAsksBeforeOverwriting)
{
    auto dialog = Make(true, u"*.BIN");
    ChooseStick(*dialog);
    dialog->SetName(u"  profile ");
    EXPECT_EQ(ConfirmAnswering(*dialog, {}), EFI_SUCCESS);
    EXPECT_EQ(stick->Read(u"\\profile.BIN"), New);
    EXPECT_TRUE(dialog->done);

    dialog->done = false;
    written = ByteList{'2'};
    dialog->SetName(u"profile");
    EXPECT_EQ(ConfirmAnswering(*dialog, {k::Enter}), EFI_ABORTED) << "No is preselected";
    EXPECT_EQ(stick->Read(u"\\profile.BIN"), New);
    EXPECT_FALSE(dialog->done);
    EXPECT_EQ(ConfirmAnswering(*dialog, {k::Left, k::Enter}), EFI_SUCCESS);
    EXPECT_EQ(stick->Read(u"\\profile.BIN"), ByteList{'2'});
    EXPECT_EQ(stick->List(u"\\").size(), 3u) << "nothing left behind";
}

TEST_F(FileDialog, AFailedSaveKeepsTheOldBytesAndTheDialogOpen)
{
    for (const bool failDisk : {true, false}) {
        SCOPED_TRACE(failDisk ? "the disk fails" : "the owner fails");
        auto dialog = Make(true, u"*.BIN");
        ChooseStick(*dialog);
        dialog->SetName(u"old.BIN");
        failSave = !failDisk;
        if (failDisk)
            stick->FailWrites(EFI_DEVICE_ERROR, 1);
        // Yes to the overwrite, then Ok on the disk's error; an owner that fails tells of it itself.
        EXPECT_TRUE(Failed(failDisk ? ConfirmAnswering(*dialog, {k::Left, k::Enter, k::Enter})
                                    : ConfirmAnswering(*dialog, {k::Left, k::Enter})));
        stick->FailWrites(EFI_SUCCESS, 0);
        EXPECT_EQ(stick->Read(u"\\old.BIN"), Old);
        EXPECT_FALSE(stick->Exists(u"\\old.BIN.new"));
        EXPECT_FALSE(dialog->done);
    }
}

TEST_F(FileDialog, AWildcardExtensionIsNotAppended)
{
    auto dialog = Make(true, u"*.*");
    ChooseStick(*dialog);
    dialog->SetName(u"plain");
    EXPECT_EQ(ConfirmAnswering(*dialog, {}), EFI_SUCCESS);
    EXPECT_EQ(stick->Read(u"\\plain"), New);
}

TEST_F(FileDialog, TheNameOfAFolderIsNeitherSavedOverNorLoaded)
{
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "saving" : "loading");
        // With this filter no extension is added to the folder's name.
        auto dialog = Make(save, u"*.*");
        ChooseStick(*dialog);
        dialog->SetName(u"PROFILES");
        // Yes, were the folder taken for a file to overwrite; then Ok on the error.
        EXPECT_TRUE(Failed(ConfirmAnswering(*dialog, save ? std::initializer_list<hosted::Key>{k::Left, k::Enter}
                                                          : std::initializer_list<hosted::Key>{})));
        EXPECT_FALSE(dialog->done);
        EXPECT_EQ(stick->Read(u"\\PROFILES\\fast.bin"), ByteList{'f'});
        EXPECT_EQ(stick->List(u"\\").size(), 2u) << "nothing renamed or added";
        EXPECT_TRUE(loaded.empty());
    }
}

TEST_F(FileDialog, AChosenFileIsTakenByItsOwnNameHoweverLong)
{
    const String name = String(70, u'n') + u".BIN";
    stick->Write(u"\\" + name, Old);
    auto dialog = Make(false, u"*.BIN");
    ChooseStick(*dialog);
    const std::vector<String> names = Names(*dialog);
    const auto row = std::ranges::find(names, name) - names.begin();
    ASSERT_LT(row, std::ssize(names));
    EFI_STATUS status = EFI_NOT_STARTED;
    Open([&] { status = dialog->ChooseEntry(static_cast<u16>(row)); });
    EXPECT_TRUE(Finished()) << "no box asks for a name";
    EXPECT_EQ(status, EFI_SUCCESS);
    EXPECT_EQ(loaded, Old);
    EXPECT_TRUE(dialog->done);
}

TEST_F(FileDialog, BrowsesIntoAFolderAndBackThroughItsParentEntry)
{
    auto dialog = Make(false, u"*.BIN");
    ChooseStick(*dialog);
    EXPECT_EQ(Names(*dialog), (std::vector<String>{u"PROFILES", u"old.BIN"}));
    EXPECT_EQ(dialog->FocusState(), FileBrowserDialog::Focus::FileList);
    dialog->SetName(u"typed");
    ASSERT_EQ(dialog->ChooseEntry(0), EFI_SUCCESS);
    EXPECT_EQ(Names(*dialog), (std::vector<String>{u"..", u"fast.bin"}));
    EXPECT_EQ(dialog->Name(), u"typed") << "a folder keeps the typed name";

    EXPECT_EQ(dialog->HandleAction(Key(ScanCode::Down)), EFI_SUCCESS);
    EXPECT_EQ(dialog->Name(), u"fast.bin") << "highlighting a file takes its name";
    ASSERT_EQ(dialog->ChooseEntry(0), EFI_SUCCESS);
    EXPECT_EQ(Names(*dialog), (std::vector<String>{u"PROFILES", u"old.BIN"}));
    EXPECT_EQ(dialog->FileList()->selected, 0) << "the folder that was left";
}

TEST_F(FileDialog, AFolderThatCannotBeListedShowsOnlyTheWayBack)
{
    auto dialog = Make(false, u"*.BIN");
    ChooseStick(*dialog);
    stick->FailFolderReads(EFI_DEVICE_ERROR);
    EXPECT_EQ(dialog->ChooseEntry(0), EFI_DEVICE_ERROR);
    EXPECT_EQ(Names(*dialog), (std::vector<String>{u".."})) << "no row of the folder that was left";
    EXPECT_EQ(dialog->FileList()->stringIds.size(), 1u);
    stick->FailFolderReads(EFI_SUCCESS);
    ASSERT_EQ(dialog->ChooseEntry(0), EFI_SUCCESS);
    EXPECT_EQ(Names(*dialog), (std::vector<String>{u"PROFILES", u"old.BIN"}));
}

TEST_F(FileDialog, LoadsANameWithoutItsExtension)
{
    auto dialog = Make(false, u"*.BIN");
    ChooseStick(*dialog);
    dialog->SetName(u"old");
    EXPECT_EQ(ConfirmAnswering(*dialog, {}), EFI_SUCCESS);
    EXPECT_EQ(loaded, Old);
    EXPECT_TRUE(dialog->done);
}

TEST_F(FileDialog, TellsWhatIsMissingBeforeDoingAnything)
{
    auto dialog = Make(true, u"*.BIN");
    dialog->SetName(u"profile");
    EXPECT_EQ(ConfirmAnswering(*dialog, {k::Enter}), EFI_NOT_READY) << "no disk chosen";
    ChooseStick(*dialog);
    dialog->SetName(u"   ");
    EXPECT_EQ(ConfirmAnswering(*dialog, {k::Enter}), EFI_INVALID_PARAMETER) << "no name";
    EXPECT_FALSE(stick->Exists(u"\\profile.BIN"));
}

TEST_F(FileDialog, TheDiskBarListsTheVolumesAndTabCyclesTheParts)
{
    auto dialog = Make(true, u"*.BIN");
    EXPECT_EQ(dialog->FocusState(), FileBrowserDialog::Focus::DiskBar);
    EXPECT_EQ(dialog->HandleAction(Key(ScanCode::Null, u'\t')), EFI_SUCCESS);
    EXPECT_EQ(dialog->FocusState(), FileBrowserDialog::Focus::NameBox) << "no files yet";
    for (const auto focus : {FileBrowserDialog::Focus::OkButton, FileBrowserDialog::Focus::ExitButton,
                             FileBrowserDialog::Focus::DiskBar}) {
        EXPECT_EQ(dialog->HandleAction(Key(ScanCode::Null, u'\t')), EFI_SUCCESS);
        EXPECT_EQ(dialog->FocusState(), focus);
    }
    // Enter on the highlighted bar opens the list of volumes; the stick is the last one.
    EFI_STATUS status = EFI_NOT_STARTED;
    Open([&] { status = dialog->HandleAction(Enter()); });
    EXPECT_FALSE(Finished());
    Press({k::End, k::Down, k::Down, k::Enter});
    EXPECT_TRUE(Finished());
    EXPECT_EQ(status, EFI_SUCCESS);
    EXPECT_TRUE(dialog->HasVolume());
    EXPECT_EQ(dialog->VolumeName(), u"Hosted USB Stick (Partition 1)");
    EXPECT_EQ(dialog->HandleAction(Key(ScanCode::Escape)), EFI_ABORTED);
}

class WideFileDialog : public FileDialog {
protected:
    WideFileDialog() : FileDialog(3) {}
};

// At 1920 x 1080 the screen behind the list of volumes is covered by its blur, darkened, as the whole screen blurred at
// once would look, while only the copy that puts the screen back is held: a second copy took setup's pool over its
// budget there. Esc puts the screen back as it was.
TEST_F(WideFileDialog, TheVolumeListCoversTheScreenWithItsBlurHoldingOneCopyOfTheScreen)
{
    auto dialog = Make(true, u"*.BIN");
    FlushLayers();
    GraphicsContext& screen = *Graphics();
    auto before = PixelImage::CopyOf(screen.screenCopy.View());
    auto expected = PixelImage::CopyOf(screen.screenCopy.View());
    ASSERT_TRUE(before && expected);
    ASSERT_EQ(BoxBlur(expected->View(), 5, 5), EFI_SUCCESS);
    for (u32& pixel : expected->Pixels())
        pixel = AlphaBlendPixel(0x050505, pixel, 102);
    const usize screenBytes = usize(screen.width) * usize(screen.height) * sizeof(u32);
    const usize held = machine_.Pool().OutstandingBytes();
    machine_.Pool().ResetPeak();

    Open([&] { static_cast<void>(dialog->HandleAction(Enter())); });
    ASSERT_FALSE(Finished()) << "the list is open";
    EXPECT_LT(machine_.Pool().PeakBytes() - held, screenBytes + screenBytes / 4);
    // The lower half, which the list leaves alone, and the seams between the bands of its cover among it.
    EXPECT_EQ(DifferingPixels(screen.screenCopy.View(), expected->View(), screen.height / 2), 0u);

    Press({k::Escape});
    ASSERT_TRUE(Finished());
    EXPECT_FALSE(dialog->HasVolume());
    EXPECT_EQ(DifferingPixels(screen.screenCopy.View(), before->View(), 0), 0u);
}

// Whichever allocation of opening the list of volumes fails, a band of its cover among them, the dialog goes on,
// and Esc leaves the screen as it was.
TEST_F(FileDialog, AFailedAllocationOfTheVolumeListLeavesTheScreenAsItWas)
{
    auto dialog = Make(true, u"*.BIN");
    FlushLayers();
    auto before = PixelImage::CopyOf(Graphics()->screenCopy.View());
    ASSERT_TRUE(before);
    const auto openAndLeave = [&] {
        Open([&] { static_cast<void>(dialog->HandleAction(Enter())); });
        machine_.Pool().StopFailing();
        if (!Finished())
            Press({k::Escape});
    };
    const usize mark = machine_.Pool().Mark();
    openAndLeave();
    const usize allocations = machine_.Pool().Mark() - mark;
    ASSERT_GT(allocations, 12u) << "a band of the cover at a time";
    for (usize failing = 0; failing < allocations; ++failing) {
        machine_.Pool().FailNext(1, failing);
        openAndLeave();
        ASSERT_TRUE(Finished()) << "allocation " << failing;
        EXPECT_EQ(DifferingPixels(Graphics()->screenCopy.View(), before->View(), 0), 0u) << "allocation " << failing;
    }
}

TEST_F(FileDialog, BrowsingAgainAndAgainReusesTheRowsStrings)
{
    auto dialog = Make(false, u"*.BIN");
    ChooseStick(*dialog);
    const std::vector<StringId> first = dialog->FileList()->stringIds;
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(dialog->ChooseEntry(0), EFI_SUCCESS);
        ASSERT_EQ(dialog->ChooseEntry(0), EFI_SUCCESS);
    }
    EXPECT_EQ(dialog->FileList()->stringIds, first);
    EXPECT_EQ(LoadHiiString(OwnStrings(), first[1]), u"old.BIN");
}

}  // namespace
