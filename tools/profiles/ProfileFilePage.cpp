#include "tools/profiles/ProfileFilePage.h"

#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "platform/BoardInfo.h"
#include "strings/Profiles.h"
#include "tools/ToolLoop.h"
#include "tools/profiles/ProfileBlob.h"
#include "tools/profiles/ProfileFile.h"
#include "ui/dialogs/FileBrowser.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/StringPopup.h"
#include "ui/dialogs/ToolWindow.h"

namespace {

// A profile file's head and the start of its name, which is all that the list and the description read.
Result<UserProfileFileHead> ReadHead(const File& file)
{
    if (TRY(file.Info()).isDirectory)
        return Error(EFI_UNSUPPORTED);
    TRY(file.Seek(0));
    UserProfileFileHead head{};
    if (TRY(file.Read(MutableBytesOf(head))) != sizeof(head))
        return Error(EFI_END_OF_FILE);
    return head;
}

// The tool window titled for the operation, with the file dialog on it; the dialog's Esc, or its end after a save
// or a load, closes both.
class ProfileFilePage final : public PopupWindow {
public:
    using PopupWindow::Initialize;
    EFI_STATUS Initialize(bool save)
    {
        TRY(PopupWindow::Initialize(nullptr));
        SetTitle(LoadHiiString(save ? Str::ProfileSaveTitle : Str::ProfileLoadTitle));
        dialog_ = TRY(FileBrowserDialog::Create());
        TRY(dialog_->Initialize(nullptr));
        Configure(*dialog_, save);
        return EFI_SUCCESS;
    }

    EFI_STATUS Draw() override
    {
        TRY(PopupWindow::Draw());
        return dialog_->Draw();
    }

    EFI_STATUS HandleAction(ActionObject& action) override
    {
        const EFI_STATUS window = PopupWindow::HandleAction(action);
        if (window == EFI_SUCCESS || window == EFI_ABORTED)
            return window;
        const EFI_STATUS status = dialog_->HandleAction(action);
        return dialog_->done ? EFI_ABORTED : status;
    }

private:
    static void Configure(FileBrowserDialog& files, bool save)
    {
        files.isSave = save;
        files.filter = u"*.BIN";
        files.messageTitleId = save ? Str::ProfileSaveTitle : Str::ProfileLoadTitle;
        // Only this board's profiles are listed; folders stay, to be entered.
        files.onDirectoryOpened = [](FileBrowserDialog& d, const File& folder) {
            std::erase_if(d.entries, [&](const DirectoryEntry& entry) {
                if (entry.isDirectory)
                    return false;
                const auto file = folder.Open(entry.name);
                return !file || !IsListedProfileFile(*file);
            });
        };
        files.onFileSelected = [](FileBrowserDialog&, const File& folder, const DirectoryEntry& entry,
                                  std::vector<String>& lines) -> EFI_STATUS {
            const auto file = folder.Open(entry.name);
            const auto described = file && !entry.isDirectory ? DescribeProfileFile(*file)
                                                              : Result<std::array<String, 3>>(Error(EFI_UNSUPPORTED));
            if (!described) {
                lines.push_back(String());
                return described.error();
            }
            lines.assign(described->begin(), described->end());
            return EFI_SUCCESS;
        };
        files.onSave = [](FileBrowserDialog&, const File& file) {
            return WriteProfileFile([&](Bytes contents) { return file.Write(contents); });
        };
        files.onLoad = [](FileBrowserDialog& d, const File& file) {
            return ReadProfileFileAndRestore(file, d.messageTitleId);
        };
    }

    std::unique_ptr<FileBrowserDialog> dialog_;
};

}  // namespace

void RunProfileFilePage(bool save)
{
    auto page = TryMake<ProfileFilePage>();
    if (!page || Failed((*page)->Initialize(save)))
        return;
    RunToolLoop(**page);
}

bool IsListedProfileFile(const File& file)
{
    const auto* board = FindProtocol<BoardInfoProtocol>();
    const auto head = ReadHead(file);
    return board && head && IsProfileOfBoard(*head, *board, true);
}

Result<std::array<String, 3>> DescribeProfileFile(const File& file)
{
    const UserProfileFileHead head = TRY(ReadHead(file));
    constexpr usize LineLimit = 65;
    return std::array<String, 3>{
        FormatString(LineLimit, u"%s : %a", LoadHiiString(Str::ProfileName), FieldText(head.profileName)),
        FormatString(LineLimit, u"%s : %a", LoadHiiString(Str::ProfileModelName), FieldText(head.modelName)),
        FormatString(LineLimit, u"%s : %a", LoadHiiString(Str::ProfileBiosVersion), FieldText(head.firmwareVersion)),
    };
}

EFI_STATUS WriteProfileFile(const std::function<EFI_STATUS(Bytes contents)>& store)
{
    const auto* board = TRY(LocateProtocol<BoardInfoProtocol>());
    const auto blob = TRY(BuildProfileBlob());
    String profileName = u"User Default";
    TRY(RunPopupString(Str::ProfileEnterName, ProfileNameLength, false, profileName));
    const auto contents = TRY(BuildProfileFile(*board, UnicodeToAscii(profileName), blob.AsBytes()));
    const EFI_STATUS status = store(contents.AsBytes());
    ShowMessageBoxByIds(Str::ProfileSaveTitle, Failed(status) ? Str::ProfileSaveFailed : Str::ProfileSaved, 1);
    return status;
}

EFI_STATUS RestoreProfileFile(Bytes contents)
{
    const auto* board = TRY(LocateProtocol<BoardInfoProtocol>());
    const auto file = ReadProfileFile(contents, *board);
    if (!file)
        return EFI_COMPROMISED_DATA;
    return ApplyProfileBlob(file->blob);
}

EFI_STATUS ReadProfileFileAndRestore(const File& file, StringId messageTitle)
{
    const auto* board = TRY(LocateProtocol<BoardInfoProtocol>());
    const auto contents = file.ReadAll();
    if (!contents)
        return EFI_INVALID_PARAMETER;
    // A name typed into the dialog reaches here without the list's check: another board's file is refused too.
    if (!ReadProfileFile(contents->AsBytes(), *board)) {
        ShowMessageBoxByIds(messageTitle, Str::ProfileFileCorrupted, u8(MessageBoxType::Ok));
        return EFI_INVALID_PARAMETER;
    }
    u8 answer = NoResult;
    ShowMessageBoxByIds(messageTitle, Str::ProfileRestoreQuestion, u8(MessageBoxType::NoYes), &answer);
    if (answer != FirstButton)
        return EFI_ABORTED;
    const EFI_STATUS status = RestoreProfileFile(contents->AsBytes());
    ShowMessageBoxByIds(messageTitle, Failed(status) ? Str::ProfileFileCorrupted : Str::ProfileRestored, 1);
    return status;
}
