// The board's management engine, as its platform drivers would present it: the engine's answers about its state and
// requests, its data block with the request record, the HECI interface with the integrated clock controller behind
// it, and the policy record. A test sets the answers, fails HECI, or removes a service.
#pragma once

#include <vector>

#include "platform/ManagementEngine.h"

struct ManagementEngineState {
    // The engine's answers.
    bool engineDisabled = false;
    bool firmwareUpdating = false;
    bool setupWanted = false;
    bool preBootActionWanted = false;
    u32 preBootActionsRun = 0;
    MePolicyInfo policy{.kind = 0, .reserved1 = {}, .state = 32};
    // HECI.
    u32 mode = 0;
    u32 status = 0;
    EFI_STATUS sendFailure = EFI_SUCCESS;
    u32 answerStatus = 0;  // Non-zero: the clock controller refuses the request.
    // The clock controller's clock 1.
    u32 currentFrequency = 100000000;
    u32 maximumFrequency = 110000000;
    u8 spreadMode = 0;
    u8 spreadValue = 0;
    std::vector<IccClockMessage> setRequests;  // Every set request that reached it.
};

ManagementEngineState& BoardManagementEngine();
// The request record of the engine's data block.
MeDataRecord& BoardMeRequests();
EFI_STATUS InstallManagementEngine();
