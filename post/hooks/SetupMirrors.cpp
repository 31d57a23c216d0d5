#include "post/hooks/SetupMirrors.h"

#include <atomic>
#include <cstddef>
#include <memory>

#include "BuildSettings.h"
#include "core/forms/CallbackContext.h"
#include "core/setup/FormBrowser.h"
#include "core/support/Firmware.h"
#include "core/support/Protocols.h"
#include "core/variables/Saving.h"
#include "core/variables/VariableCache.h"
#include "platform/SetupDefaultsSource.h"
#include "post/hooks/HookVariables.h"
#include "post/hooks/KeyRegistrations.h"

namespace {

// Only a key notification writes it while POST runs.
constinit std::atomic<bool> postToggleFlag = false;
constinit KeyRegistrations toggleKey;

void TogglePostFlag()
{
    postToggleFlag = !postToggleFlag;
}

using ToggleCombination = KeyCombination<ShiftBits | ControlBits, TogglePostFlag>;

EpRecord EpFromSetup(const SetupVariable& setup)
{
    return {.enable = setup.epEnable,
            .mode = setup.epMode,
            .scrambledKeyA = setup.epKeyA ^ BuildSettings::EpScrambleFirst,
            .scrambledKeyB = setup.epKeyB ^ BuildSettings::EpScrambleSecond,
            .policy = setup.epPolicy};
}

bool EpMatches(const EpRecord& stored, const EpRecord& wanted)
{
    return stored.enable == wanted.enable && stored.mode == wanted.mode &&
           stored.scrambledKeyA == wanted.scrambledKeyA && stored.scrambledKeyB == wanted.scrambledKeyB &&
           stored.policy == wanted.policy;
}

// Which of the platform settings in "Setup" each byte of the platform's defaults goes to, in the order they are
// written.
struct PlatformDefault {
    u8 source;
    u8 setting;
};
constexpr PlatformDefault PlatformDefaults[] = {
    {19, 12}, {1, 5}, {2, 0}, {3, 9}, {4, 1}, {8, 8}, {9, 2}, {10, 3}, {11, 4}, {12, 6}, {13, 7}, {14, 11}, {5, 10},
};

constexpr u32 SetupVariableIndex = 0;

}  // namespace

void MirrorEpSettings()
{
    VariableAttributes attributes{};
    const auto setup = ReadSetupVariable();
    const auto stored = ReadVariable<EpRecord>(Nv::Ep, &attributes);
    if (!setup || (*setup)->epEnable == 0) {
        // Without the settings there is nothing the mirror may still claim.
        if (VariableExists(Nv::Ep))
            DeleteVariable(Nv::Ep);
        return;
    }
    const EpRecord wanted = EpFromSetup(**setup);
    if (!stored) {
        // A value of the wrong size is replaced.
        WriteVariable(Nv::Ep, wanted);
        return;
    }
    if (EpMatches(*stored, wanted))
        return;
    EpRecord updated = *stored;
    updated.enable = wanted.enable;
    updated.mode = wanted.mode;
    updated.scrambledKeyA = wanted.scrambledKeyA;
    updated.scrambledKeyB = wanted.scrambledKeyB;
    updated.policy = wanted.policy;
    WriteVariable(Nv::Ep.With(attributes), updated);
}

void CountSetupSaves()
{
    const u32 count = ReadVariable<u32>(Nv::SetUpdateCountVar).value_or(0);
    WriteVariable(Nv::SetUpdateCountVar, count + 1);
}

bool RegisterPostToggleKey()
{
    if (const auto setup = ReadSetupVariable(); setup && (*setup)->postToggle == 1)
        postToggleFlag = true;
    if (auto* keyboard = FindProtocol<EfiSimpleTextInputExProtocol>(SystemTable().consoleInHandle)) {
        const SideStates& states = ToggleCombination::States;
        toggleKey.Register(*keyboard, {.scanCode = ScanCode::F4, .unicodeChar = 0},
                           std::span(states.states).first(states.count), ToggleCombination::Notifies());
    }
    return false;
}

bool PostToggleFlag()
{
    return postToggleFlag;
}

void StorePostToggleFlag()
{
    VariableAttributes attributes{};
    auto setup = ReadSetupVariable(&attributes);
    if (!setup)
        return;  // A "Setup" that could not be read is not written back.
    const u8 flag = postToggleFlag ? 1 : 0;
    if ((*setup)->postToggle == flag)
        return;
    (*setup)->postToggle = flag;
    WriteVariable(Nv::Setup.With(attributes), **setup);
}

EFI_STATUS RestoreRaidSettings(const VariableCopy&, const MessageBoxTemplate&)
{
    // Only defaults that were loaded are followed by the storage settings: a declined load changes nothing.
    if (!SetupExit().defaultsLoaded)
        return EFI_SUCCESS;
    const DriverCallFlag open(DriverCalls().callbackAllowed);
    const auto restore = ReadVariable<StorageRestoreRecord>(Nv::StorageRestoreConfig);
    if (!restore || restore->restore != 1)
        return EFI_SUCCESS;
    // Each working copy is written back only when it was read whole.
    EFI_STATUS status = EFI_SUCCESS;
    if (auto platform = ReadBrowserVariable(SetupVariableGuid, Nv::PlatformConfig.name);
        platform && platform->size() == 4) {
        (*platform)[0] = 1;
        status = WriteBrowserVariable(platform->AsBytes(), SetupVariableGuid, Nv::PlatformConfig.name);
    }
    auto setup = ReadBrowserVariable(SetupVariableGuid, Nv::Setup.name);
    if (!setup || setup->size() != sizeof(SetupVariable))
        return setup ? EFI_BAD_BUFFER_SIZE : StatusOf(setup);
    auto& values = *reinterpret_cast<SetupVariable*>(setup->data());
    values.rstEnable = restore->rstEnable;
    values.sataMode = restore->sataMode;
    values.raidOptionRom = restore->raidOptionRom;
    values.nvmeRaid = restore->nvmeRaid;
    values.storageRestored = 1;
    const EFI_STATUS written = WriteBrowserVariable(setup->AsBytes(), SetupVariableGuid, Nv::Setup.name);
    return Failed(written) ? written : status;
}

EFI_STATUS ApplyPlatformSetupDefaults()
{
    auto* source = TRY(LocateProtocol<SetupDefaultsSourceProtocol>());
    EFI_STATUS status = EFI_SUCCESS;
    for (const PlatformDefault& entry : PlatformDefaults)
        status =
            VariableCache().WriteValue(SetupVariableIndex, offsetof(SetupVariable, platformSettings) + entry.setting,
                                       Bytes(&source->bytes[entry.source], 1));
    return status;
}

void ForgetPostToggleKey()
{
    std::construct_at(&toggleKey);
    postToggleFlag = false;
}
