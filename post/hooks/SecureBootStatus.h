// The Secure Boot key status that the setup pages show: for each of the six key databases whether it is there,
// equals or contains its factory default, or holds a known certificate; kept in "SecureVarPresent" and copied with
// the Secure Boot mode variables into the form browser's working copies, so that the pages show them at once.
#pragma once

#include <array>

#include "SetupForms.h"
#include "core/support/Nvram.h"

inline constexpr Guid ImageSecurityDatabaseGuid = "D719B2CB-3D3A-4596-A3BC-DAD00E67656F"_guid;

namespace Nv {

inline constexpr NvVariable SecureVarPresent{u"SecureVarPresent", SecureBootSetupGuid,
                                             VariableAttributes::BootServiceAccess};

}  // namespace Nv

enum class KeyDatabaseStatus : u8 {
    Absent = 0,
    Present = 1,
    Default = 2,           // Equals its default twin.
    DefaultAndMore = 3,    // Holds its default twin as whole lists, and more.
    KnownCertificate = 4,  // One of its certificates is a known one.
};

// In the order of the status bytes: dbx, dbt, dbr, db, KEK, PK.
using KeyDatabaseStatuses = std::array<KeyDatabaseStatus, 6>;

KeyDatabaseStatuses ClassifyKeyDatabases();
// After defaults were loaded and after changes were discarded.
EFI_STATUS UpdateSecureVarPresent();
EFI_STATUS MirrorSecureBootState();
