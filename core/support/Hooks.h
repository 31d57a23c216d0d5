// The hook points: the places at which the engine calls whatever the board maker has attached. Which functions those
// are is fixed at build time, in core/driver/HookTable.cpp.
#pragma once

#include <span>
#include <type_traits>

#include "uefi/Status.h"

// One row of the hook table. A row that is left out differs from an empty one: only then does the default run.
template <typename Signature>
struct HookPoint {
    bool inTable = false;
    std::span<Signature* const> members;
};

// Runs the row's members in order and gives the last one's result; for a row that is left out, runs `byDefault`.
template <typename R, typename... Params>
R CallHook(const HookPoint<R(Params...)>& point, std::type_identity_t<R (*)(Params...)> byDefault,
           std::type_identity_t<Params>... arguments)
{
    if (!point.inTable)
        return byDefault(arguments...);
    if (point.members.empty())
        return R();
    for (const auto member : point.members.first(point.members.size() - 1))
        member(arguments...);
    return point.members.back()(arguments...);
}

// For the hook points whose default is to do nothing.
void CallHook(const HookPoint<void()>& point);

// Members for rows that have nothing to do but must not fall back on the default.
void EmptyCallback();
EFI_STATUS ReturnEfiSuccess(usize);

enum class ActionCode : u32;
struct ControlColors;
struct KeyData;
struct MessageBoxTemplate;
struct PointerState;
class VariableCopy;

// In the order of their ids, 0x01 to 0x25.
extern const HookPoint<void()> HookDrawPostLogo;
extern const HookPoint<bool()> HookConsolesReady;
extern const HookPoint<void()> HookBeforeUserInterface;  // Once per boot, before the first setup or boot menu.
extern const HookPoint<void()> HookBeforeBootOptions;
extern const HookPoint<void()> HookDriverEntry;
extern const HookPoint<void()> HookPostFlowStart;
extern const HookPoint<ActionCode(KeyData)> HookMapKey;  // By value: each member may change its copy.
extern const HookPoint<void()> HookCheckPostHotkeys;     // Also from a timer, at TPL_CALLBACK.
extern const HookPoint<void()> HookBeforeLegacyBoot;
extern const HookPoint<void()> HookAfterLegacyBoot;
extern const HookPoint<void()> HookBeforeEfiBoot;
extern const HookPoint<void()> HookAfterEfiBoot;
extern const HookPoint<void()> HookAfterSaveChanges;
extern const HookPoint<void()> HookAfterLoadDefaults;
extern const HookPoint<void()> HookPostWaitTick;
extern const HookPoint<EFI_STATUS(usize)> HookSpare10;  // The four spares are never dispatched.
extern const HookPoint<EFI_STATUS(usize)> HookSpare11;
extern const HookPoint<EFI_STATUS(usize)> HookSpare12;
extern const HookPoint<EFI_STATUS(usize)> HookSpare13;
extern const HookPoint<void(std::span<char16_t>)> HookEncodePassword;
extern const HookPoint<void(ControlColors&)> HookControlColors;
extern const HookPoint<void()> HookUnhandledKey;
extern const HookPoint<void()> HookAfterRestoreUserDefaults;
extern const HookPoint<void()> HookAfterBuildDefaults;
extern const HookPoint<void()> HookAfterDiscardChanges;
extern const HookPoint<void()> HookAfterVariableWrite;
extern const HookPoint<void()> HookShowBootMenu;
extern const HookPoint<void()> HookBootMenuChoice;
extern const HookPoint<void(const VariableCopy&, const MessageBoxTemplate&)> HookLoadDefaults;
extern const HookPoint<void()> HookBeforeSetupReset;
extern const HookPoint<ActionCode(const PointerState&)> HookMapPointer;
extern const HookPoint<void()> HookBeforeBootMenuEntry;
extern const HookPoint<void()> HookPostScreenDone;
extern const HookPoint<void()> HookEnterSetup;
extern const HookPoint<void()> HookTextPostScreen;
extern const HookPoint<void()> HookPointerService;  // Never dispatched.
extern const HookPoint<void()> HookQuietBootTab;

// Whether any member asks for the saved graphics screen to be put back. All of them run; a row that is left out asks
// for nothing.
bool RunConsolesReadyHook(const HookPoint<bool()>& point = HookConsolesReady);
