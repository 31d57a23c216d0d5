// The variables that the board maker's hooks read and write, and the platform's other drivers with them.
#pragma once

#include "SetupVariable.h"
#include "core/support/Nvram.h"

namespace Nv {

inline constexpr NvVariable Setup{u"Setup", SetupVariableGuid};
inline constexpr NvVariable CpuSetup{u"CpuSetup", "B08F97FF-E6E8-4193-A997-5E9E9B0ADB32"_guid};
inline constexpr NvVariable MeSetup{u"MeSetup", "5432122D-D034-49D2-A6DE-65A829EB4C74"_guid};
inline constexpr NvVariable MeBiosExtensionSetup{u"MeBiosExtensionSetup", "AF013532-C828-4FBD-20AE-FEE6AFBEDD4E"_guid};
inline constexpr NvVariable SecureBoot{u"SecureBoot", GlobalVariableGuid, VariableAttributes::ThisBootForAll};
inline constexpr NvVariable CaseOpenStatus{u"CaseOpenStatus", SetupVariableGuid};

}  // namespace Nv

// "Setup" as the platform's drivers size it: a shorter or longer value is not the record that they wrote.
Result<std::unique_ptr<SetupVariable>> ReadSetupVariable(VariableAttributes* attributes = nullptr);

// "CpuSetup": the processor's settings, of which the hooks read a few bytes within the size of "Setup".
inline constexpr usize CpuSetupSize = 4327;
Result<Buffer> ReadCpuSetup();
