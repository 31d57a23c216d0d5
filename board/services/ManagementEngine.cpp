#include "board/services/ManagementEngine.h"

#include <cstring>

#include "board/DebugLog.h"
#include "core/support/Nvram.h"
#include "core/support/Protocols.h"

namespace {

constexpr Guid MeSetupGuid = "5432122D-D034-49D2-A6DE-65A829EB4C74"_guid;
constexpr Guid MeBiosExtensionSetupGuid = "AF013532-C828-4FBD-20AE-FEE6AFBEDD4E"_guid;
constexpr usize MeSetupSize = 4327;
constexpr usize MeSetupHotkeyOffset = 1678;
constexpr u8 MeSetupHotkeyOffered = 4;
constexpr usize MeBiosExtensionSetupSize = 26;
constexpr usize RemoteAssistanceOffset = 13;

// The data block: its header and two records, the request record last.
struct [[gnu::packed]] MeDataBlock {
    MeDataHeader header;
    MeDataRecord version;
    MeDataRecord requests;
};

constinit MeDataBlock dataBlock{
    .header = {.reserved0 = {}, .totalSize = sizeof(MeDataBlock), .reserved4 = {}, .recordCount = 2, .reserved32 = {}},
    .version = {.reserved0 = {},
                .length = sizeof(MeDataRecord),
                .reserved4 = {},
                .guid = "0D3F7C2E-9B41-4C5A-8E6F-1A2B3C4D5E6F"_guid,
                .reserved24 = {},
                .requests = 0},
    .requests = {.reserved0 = {},
                 .length = sizeof(MeDataRecord),
                 .reserved4 = {},
                 .guid = MeRequestRecordGuid,
                 .reserved24 = {},
                 .requests = 0},
};

bool EFIAPI Never()
{
    return false;
}

bool EFIAPI EngineDisabled()
{
    return BoardManagementEngine().engineDisabled;
}

bool EFIAPI FirmwareUpdating()
{
    return BoardManagementEngine().firmwareUpdating;
}

bool EFIAPI SetupWanted()
{
    return BoardManagementEngine().setupWanted;
}

bool EFIAPI PreBootActionWanted()
{
    return BoardManagementEngine().preBootActionWanted;
}

void EFIAPI RunPreBootAction()
{
    ++BoardManagementEngine().preBootActionsRun;
    BoardLog("management engine: pre-boot action");
}

constinit const MePlatformProtocol platform{
    .reserved0 = {Never, Never, Never, Never},
    .preBootActionWanted = PreBootActionWanted,
    .setupWanted = SetupWanted,
    .reserved6 = Never,
    .firmwareUpdating = FirmwareUpdating,
    .reserved8 = {Never, Never},
    .engineDisabled = EngineDisabled,
    .RunPreBootAction = RunPreBootAction,
};

EFI_STATUS EFIAPI GetPolicyInfo(MePolicyProtocol*, MePolicyInfo** info)
{
    if (!info)
        return EFI_INVALID_PARAMETER;
    *info = &BoardManagementEngine().policy;
    return EFI_SUCCESS;
}

constinit MePolicyProtocol policy{.reserved = {}, .GetInfo = GetPolicyInfo};

// The clock controller's answer to a get or set request, in place of the request.
void AnswerClockRequest(IccClockMessage& message)
{
    ManagementEngineState& state = BoardManagementEngine();
    message.status = state.answerStatus;
    if (state.answerStatus != 0)
        return;
    if (message.command == icc::SetClockSettings) {
        state.setRequests.push_back(message);
        state.currentFrequency = message.setFrequency;
        state.spreadMode = message.spreadMode;
        state.spreadValue = message.spreadValue;
        BoardLog("clock controller: clock %d set to %d Hz, spread %d", message.clock, message.setFrequency,
                 message.spreadValue);
        return;
    }
    message.currentFrequency = state.currentFrequency;
    message.setFrequency = state.currentFrequency;
    message.maximumFrequency = state.maximumFrequency;
    message.spreadMode = state.spreadMode;
    message.spreadValue = state.spreadValue;
}

EFI_STATUS EFIAPI SendWithAck(u32, u32* message, u32 length, u32* answerLength, u8, u8 engineAddress)
{
    ManagementEngineState& state = BoardManagementEngine();
    if (!message || !answerLength || length != sizeof(IccClockMessage) || *answerLength < sizeof(IccClockMessage))
        return EFI_INVALID_PARAMETER;
    if (Failed(state.sendFailure))
        return state.sendFailure;
    if (engineAddress != icc::EngineAddress)
        return EFI_UNSUPPORTED;
    IccClockMessage request{};
    std::memcpy(&request, message, sizeof(request));
    if (request.header != icc::MessageHeader ||
        (request.command != icc::GetClockSettings && request.command != icc::SetClockSettings))
        return EFI_UNSUPPORTED;
    AnswerClockRequest(request);
    std::memcpy(message, &request, sizeof(request));
    *answerLength = sizeof(request);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetStatus(u32* status)
{
    if (!status)
        return EFI_INVALID_PARAMETER;
    *status = BoardManagementEngine().status;
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetMode(u32* mode)
{
    if (!mode)
        return EFI_INVALID_PARAMETER;
    *mode = BoardManagementEngine().mode;
    return EFI_SUCCESS;
}

constinit const HeciProtocol heci{
    .SendWithAck = SendWithAck, .reserved = {}, .GetStatus = GetStatus, .GetMode = GetMode};

// The engine's own settings, as its setup driver stores them on the first boot: the BIOS extension's hotkey offered,
// remote assistance enabled.
void StoreEngineSettings()
{
    const NvVariable meSetup{u"MeSetup", MeSetupGuid};
    if (!VariableExists(meSetup)) {
        std::vector<u8> value(MeSetupSize);
        value[MeSetupHotkeyOffset] = MeSetupHotkeyOffered;
        WriteVariableBytes(meSetup, value);
    }
    const NvVariable extension{u"MeBiosExtensionSetup", MeBiosExtensionSetupGuid};
    if (!VariableExists(extension)) {
        std::vector<u8> value(MeBiosExtensionSetupSize);
        value[RemoteAssistanceOffset] = 1;
        WriteVariableBytes(extension, value);
    }
}

}  // namespace

ManagementEngineState& BoardManagementEngine()
{
    static ManagementEngineState state;
    return state;
}

MeDataRecord& BoardMeRequests()
{
    return dataBlock.requests;
}

EFI_STATUS InstallManagementEngine()
{
    StoreEngineSettings();
    dataBlock.requests.requests = 0;
    TRY(InstallProtocolOnce(platform));
    TRY(InstallProtocolOnce(policy));
    TRY(InstallProtocolOnce(heci));
    if (!LocateInterface(MeDataProtocolGuid))
        TRY(InstallInterface(MeDataProtocolGuid, &dataBlock));
    if (!LocateInterface(IccPolicyProtocolGuid))
        TRY(InstallInterface(IccPolicyProtocolGuid, nullptr));
    return EFI_SUCCESS;
}
