#include "post/hooks/MeHotkeys.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "PostServicesProtocol.h"
#include "core/support/Event.h"
#include "core/support/Firmware.h"
#include "core/support/PostState.h"
#include "core/support/Protocols.h"
#include "platform/ConsoleScreenMode.h"
#include "post/BootOptions.h"
#include "post/hooks/HookVariables.h"
#include "post/hooks/KeyRegistrations.h"

namespace {

constexpr usize MeSetupHotkeyOffset = 1678;
constexpr u8 MeSetupHotkeyOffered = 4;
constexpr usize MeBiosExtensionSetupSize = 26;
constexpr usize RemoteAssistanceEnabledOffset = 13;
constexpr u16 BootManagerMarkedForMe = 65535;
constexpr u8 PolicyNeedsAction = 22;
constexpr u16 PolicyActionDone = 32;

struct MeHotkeyState {
    KeyRegistrations mebx;
    KeyRegistrations cira;
    Event mebxDone;
    MeDataHeader* data = nullptr;  // Located once and kept.
};
constinit MeHotkeyState me;

void PrintPost(const char16_t* text)
{
    if (auto* post = FindProtocol<PostServicesProtocol>())
        post->PrintPostMessageLine(text);
}

Result<MeDataHeader*> MeData()
{
    if (!me.data)
        me.data = static_cast<MeDataHeader*>(TRY(LocateInterface(MeDataProtocolGuid)));
    if (!me.data)
        return Error(EFI_NOT_FOUND);
    return me.data;
}

bool ConsoleInGraphics(ConsoleScreenModeProtocol* screen)
{
    ScreenMode mode = ScreenMode::Text;
    return screen && Succeeded(screen->GetMode(screen, &mode, nullptr, nullptr)) && mode == ScreenMode::Graphics;
}

void RestoreGraphicsAfterMebx()
{
    if (auto* screen = FindProtocol<ConsoleScreenModeProtocol>())
        screen->SetMode(screen, ScreenMode::Graphics);
    me.mebxDone.Close();
}

void WaitForMebxDone()
{
    if (me.mebxDone)
        return;
    if (auto event = Event::CreateInGroup(MeBiosExtensionDoneGroup, RestoreGraphicsAfterMebx))
        me.mebxDone = *std::move(event);
}

void OnMebxHotkey()
{
    // The first press removes every registration; a notification of the same press already on its way finds them
    // leaving and does nothing.
    if (!me.mebx.Active())
        return;
    auto data = MeData();
    if (!data)
        return;
    const auto record = FindMeDataRecord(**data, MeRequestRecordGuid);
    me.mebx.UnregisterAllLater();
    if (record)
        (*record)->requests |= me_request::BiosExtension;
    PrintPost(u"Entering MEBX setup menu ......");
    auto* screen = FindProtocol<ConsoleScreenModeProtocol>();
    if (ConsoleInGraphics(screen)) {
        screen->SetMode(screen, ScreenMode::Text);
        WaitForMebxDone();
    }
}

void OnCiraHotkey()
{
    if (!me.cira.Active())
        return;
    auto data = MeData();
    if (!data)
        return;
    const auto record = FindMeDataRecord(**data, MeRequestRecordGuid);
    if (!FindProtocol<EfiSimpleTextInputExProtocol>(SystemTable().consoleInHandle))
        return;
    me.cira.UnregisterAllLater();
    if (record)
        (*record)->requests |= me_request::RemoteAssistance;
    PrintPost(u"Requesting CIRA ......");
}

using MebxCombination = KeyCombination<ControlBits, OnMebxHotkey>;
using CiraCombination = KeyCombination<ControlBits | AltBits, OnCiraHotkey>;

template <typename Combination>
void RegisterOnEveryKeyboard(KeyRegistrations& registrations, std::initializer_list<EfiInputKey> keys)
{
    const SideStates& states = Combination::States;
    for (EfiSimpleTextInputExProtocol* keyboard : KeyboardsForNotifications())
        for (const EfiInputKey& key : keys)
            registrations.Register(*keyboard, key, std::span(states.states).first(states.count),
                                   Combination::Notifies());
}

bool EngineBusy(const MePlatformProtocol& platform)
{
    return platform.firmwareUpdating() || platform.engineDisabled();
}

}  // namespace

Result<MeDataRecord*> FindMeDataRecord(MeDataHeader& data, const Guid& guid)
{
    auto* base = reinterpret_cast<u8*>(&data);
    usize offset = sizeof(MeDataHeader);
    for (u16 i = 0; i < data.recordCount; ++i) {
        if (offset + sizeof(MeDataRecord) > data.totalSize)
            break;
        auto* record = reinterpret_cast<MeDataRecord*>(base + offset);
        if (record->guid == guid)
            return record;
        if (record->length == 0)
            break;  // A record of no length would be met again and again.
        offset += record->length;
    }
    return Error(EFI_NOT_FOUND);
}

bool RegisterMebxHotkey()
{
    const auto* platform = FindProtocol<MePlatformProtocol>();
    if (!platform || EngineBusy(*platform))
        return false;
    auto meSetup = Buffer::Allocate(CpuSetupSize);
    if (!meSetup)
        return false;
    const auto size = ReadVariableInto(Nv::MeSetup, meSetup->AsBytes());
    if (!size || *size <= MeSetupHotkeyOffset || (*meSetup)[MeSetupHotkeyOffset] != MeSetupHotkeyOffered)
        return false;
    auto* heci = FindProtocol<HeciProtocol>();
    u32 mode = 6;
    if (!heci || Failed(heci->GetMode(&mode)) || mode != 0)
        return false;
    const auto data = MeData();
    if (!data)
        return false;
    // Without the request record a press could not be recorded, so the key is not offered.
    const auto record = FindMeDataRecord(**data, MeRequestRecordGuid);
    if (!record)
        return false;
    if ((*record)->requests & me_request::BiosExtension) {
        if (ConsoleInGraphics(FindProtocol<ConsoleScreenModeProtocol>()))
            WaitForMebxDone();
        return false;
    }
    RegisterOnEveryKeyboard<MebxCombination>(me.mebx, {{ScanCode::Null, u'P'}, {ScanCode::Null, u'p'}});
    PrintPost(u"Press <CTRL + P> to Enter MEBX setup menu ");
    return false;
}

bool RegisterCiraHotkey()
{
    const auto data = MeData();
    const auto* platform = FindProtocol<MePlatformProtocol>();
    if (!data || !platform)
        return false;
    const auto extension = ReadVariable<std::array<u8, MeBiosExtensionSetupSize>>(Nv::MeBiosExtensionSetup);
    if (!extension || (*extension)[RemoteAssistanceEnabledOffset] == 0)
        return false;
    const auto hob = FindGuidHob(MeDataHobGuid);
    if (!hob || hob->size() <= MeDataHobRemoteAssistance || ((*hob)[MeDataHobRemoteAssistance] & 1) == 0)
        return false;
    if (EngineBusy(*platform))
        return false;
    RegisterOnEveryKeyboard<CiraCombination>(me.cira, {{ScanCode::F1, 0}});
    PrintPost(u"Press <CTRL + ALT + F1> Remote Assistance");
    return false;
}

bool MarkSetupRequestFromMe()
{
    const auto* platform = FindProtocol<MePlatformProtocol>();
    if (!platform)
        return false;
    if (platform->setupWanted())
        Post().setupRequested = true;
    InstallInterface(PostStageMarkerProtocolGuid, nullptr);
    return false;
}

void UnregisterMeHotkeys()
{
    me.mebx.UnregisterAll();
    me.cira.UnregisterAll();
}

void RunMePreBootAction()
{
    const auto* platform = FindProtocol<MePlatformProtocol>();
    if (platform && (platform->preBootActionWanted() || platform->engineDisabled())) {
        platform->RunPreBootAction();
        return;
    }
    auto* policy = FindProtocol<MePolicyProtocol>();
    MePolicyInfo* info = nullptr;
    if (!policy || Failed(policy->GetInfo(policy, &info)) || !info)
        return;
    if (info->kind == PolicyNeedsAction && info->state != PolicyActionDone && platform)
        platform->RunPreBootAction();
}

EFI_STATUS MarkBootManagerForMe()
{
    const auto* platform = FindProtocol<MePlatformProtocol>();
    if (!platform || !platform->preBootActionWanted())
        return EFI_SUCCESS;
    return WriteVariable(Nv::BootManager, BootManagerMarkedForMe);
}

void ForgetMeHotkeys()
{
    std::construct_at(&me);
}
