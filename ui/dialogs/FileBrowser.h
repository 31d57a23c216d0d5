// The one open and save dialog of the system, on a framed panel of its own layout: a "Select Disk" bar that opens a
// list of the volumes, a "Files" panel that lists the current folder (".." to go up, folders, and the files that
// match the owner's filter), a "File description" panel that the owner fills for the highlighted file, a "File Name"
// box, and the Save or Load and Exit buttons. The owner writes or reads the file in its callbacks; a save replaces
// an older file only once the new one is whole on the disk.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/support/File.h"
#include "render/layout/FileBrowserLayout.h"
#include "ui/controls/EditText.h"
#include "ui/dialogs/ListBox.h"
#include "ui/dialogs/VolumeListing.h"

class PanelRows;

class FileBrowserDialog : public ControlBase {
public:
    // Which element the keyboard works on.
    enum class Focus : u32 { DiskBar = 1, FileList = 2, NameBox = 5, OkButton = 6, ExitButton = 7 };

    // Runs after every listing, before the rows are made; it may erase entries.
    using DirectoryCallback = std::function<void(FileBrowserDialog& dialog, const File& folder)>;
    // Fills the description panel's lines for the highlighted file.
    using SelectionCallback = std::function<EFI_STATUS(FileBrowserDialog& dialog, const File& folder,
                                                       const DirectoryEntry& entry, std::vector<String>& lines)>;
    // Writes or reads the open file. A failed save leaves the older file as it was.
    using FileCallback = std::function<EFI_STATUS(FileBrowserDialog& dialog, const File& file)>;

    static Result<std::unique_ptr<FileBrowserDialog>> Create();
    FileBrowserDialog() = default;
    ~FileBrowserDialog() override;

    // Chooses the layout of the screen; "*.*" as the filter when the owner set none.
    EFI_STATUS Initialize(const SetupControlRecord* record) override;
    EFI_STATUS Draw() override;
    // EFI_ABORTED for Esc; `done` is set by Exit and by a successful save or load.
    EFI_STATUS HandleAction(ActionObject& action) override;

    // The owner's modal loop, with the setup header kept drawn under the dialog while setup runs.
    EFI_STATUS Run();

    // The confirm action, as the Save or Load button, Enter in the name box, or choosing a file runs it.
    EFI_STATUS Confirm();
    // Opens the volume, the root, and lists it; on failure the dialog stays as it was.
    EFI_STATUS ChooseVolume(const VolumeRecord& volume);
    // The entry at that row of the files list: a folder is entered, a file confirmed.
    EFI_STATUS ChooseEntry(u16 row);

    const String& Name() const { return name_.Text(); }
    void SetName(StringView text);
    const std::vector<String>& Description() const { return description_; }
    const String& VolumeName() const { return volumeName_; }
    bool HasVolume() const { return !directories_.empty(); }
    const File* CurrentFolder() const { return directories_.empty() ? nullptr : &directories_.back().folder; }
    Focus FocusState() const { return focusState_; }
    ListBoxBase* FileList();

    bool isSave = false;
    String filter;
    StringId messageTitleId = 0;
    std::vector<DirectoryEntry> entries;
    bool done = false;
    const FileBrowserLayout* layout = nullptr;

    DirectoryCallback onDirectoryOpened;
    SelectionCallback onFileSelected;
    FileCallback onSave;
    FileCallback onLoad;

private:
    struct Parts;
    EFI_STATUS Build();
    EFI_STATUS SelectDisk();
    EFI_STATUS EnterFolder(File folder, u16 fromRow);
    EFI_STATUS LeaveFolder();
    EFI_STATUS RebuildFileList();
    void HighlightEntry();
    // The confirm action for a name as typed (trimmed) or as chosen from the list.
    EFI_STATUS ConfirmName(String fileName);
    EFI_STATUS Save(const String& fileName);
    EFI_STATUS Load(const String& fileName);
    EFI_STATUS HandleKey(ActionObject& action);
    EFI_STATUS HandlePointer(ActionObject& action);
    void ShowMessage(StringId message);
    void TypeIntoName(char16_t character);

    std::unique_ptr<Parts> parts_;
    std::unique_ptr<PanelRows> fileList_;
    EditText name_;
    std::vector<String> description_;
    String volumeName_;
    DirectoryStack directories_;
    Focus focusState_ = Focus::DiskBar;
};
