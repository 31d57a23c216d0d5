// The page on which the user saves a profile to a file or loads one from a file: a popup window with the file
// browser dialog, which lists only this board's "*.BIN" profiles and shows what each one is. The steps that read and
// write the files are here too, each on an open file or folder.
#pragma once

#include <array>
#include <functional>

#include "core/support/File.h"
#include "core/support/Strings.h"

// Runs the page until the dialog is done. Saving asks for the profile's name first.
void RunProfileFilePage(bool save);

// Whether the file is a profile of this board and firmware, for the dialog's list.
bool IsListedProfileFile(const File& file);

// The three lines that describe a profile file: its name, its board and its firmware version.
Result<std::array<String, 3>> DescribeProfileFile(const File& file);

// Asks for the profile's name and hands the file's bytes to `store`, then tells the user whether it was saved. The
// entry box's status when the user left it, and nothing is stored.
EFI_STATUS WriteProfileFile(const std::function<EFI_STATUS(Bytes contents)>& store);

// Checks the file, asks before it changes anything, and restores its values. The user is told the outcome.
EFI_STATUS ReadProfileFileAndRestore(const File& file, StringId messageTitle);

// Restores what the file holds, without asking or telling: EFI_COMPROMISED_DATA for a file that is damaged, cut
// short or another board's, or any failure of the restore.
EFI_STATUS RestoreProfileFile(Bytes contents);
