#include "tools/profiles/UserDefaultsTool.h"

#include <array>

#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Nvram.h"
#include "core/support/Protocols.h"
#include "core/support/Strings.h"
#include "strings/Profiles.h"
#include "tools/profiles/ProfileBlob.h"
#include "tools/profiles/ProfileFile.h"
#include "tools/profiles/ProfileFilePage.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/StringPopup.h"

namespace {

constinit UserDefaultsToolProtocol ownInterface{.SaveUserDefault = SaveUserDefault, .LoadUserDefault = LoadUserDefault};

using ProfileName = std::array<char16_t, ProfileNameVariableSize / 2>;

struct ProfileVariables {
    String nameVariable;
    String blobVariable;

    explicit ProfileVariables(usize n)
        : nameVariable(FormatString(u"TVX_USER_DEF_NAME%02d", n)), blobVariable(FormatString(u"TVX_USER_DEF%02d", n))
    {
    }
    NvVariable Name() const { return {nameVariable.c_str(), UserProfileVariableGuid}; }
    NvVariable Blob() const { return {blobVariable.c_str(), UserProfileVariableGuid}; }
};

Result<String> ReadProfileName(const ProfileVariables& variables)
{
    ProfileName stored{};
    TRY(ReadVariableInto(variables.Name(), MutableBytesOf(stored)));
    stored.back() = u'\0';  // Another driver may have left it unterminated.
    return String(FieldText(stored));
}

}  // namespace

void InstallUserDefaultsTool()
{
    InstallProtocolOnce(ownInterface);
}

void AddProfileFileOperations()
{
    if (auto* tool = FindProtocol<UserDefaultsToolProtocol>()) {
        tool->SaveProfileToFile = SaveProfileToFile;
        tool->LoadProfileFromFile = LoadProfileFromFile;
    }
}

EFI_STATUS EFIAPI SaveUserDefault(usize n)
{
    const ProfileVariables variables(n);
    String name = ReadProfileName(variables).value_or(FormatString(ProfileNameLength + 1, u"User Default %d", n + 1));
    TRY(RunPopupString(Str::ProfileEnterName, ProfileNameLength, false, name));
    const auto blob = TRY(BuildProfileBlob());
    // The blob first: a name without its values would offer a profile that cannot be loaded.
    TRY(WriteVariableBytes(variables.Blob(), blob.AsBytes()));
    ProfileName stored{};
    StoreText(stored, StringView(name).substr(0, ProfileNameLength));
    return WriteVariable(variables.Name(), stored);
}

EFI_STATUS EFIAPI LoadUserDefault(usize n)
{
    const ProfileVariables variables(n);
    const String name = TRY(ReadProfileName(variables));
    const auto blob = TRY(ReadVariableAlloc(variables.Blob()));
    TRY(ApplyProfileBlob(blob.AsBytes()));
    ShowMessageBox(LoadHiiString(Str::ProfileRestoredTitle),
                   FormatString(LoadHiiString(Str::ProfileRestoredMessage), name), 1);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SaveProfileToFile()
{
    RunProfileFilePage(true);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI LoadProfileFromFile()
{
    RunProfileFilePage(false);
    return EFI_SUCCESS;
}
