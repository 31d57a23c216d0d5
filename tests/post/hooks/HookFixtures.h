// What the tests of the board maker's hooks share: removing one of the board's services, as a board without it.
#pragma once

#include "PostServicesProtocol.h"
#include "core/support/PostState.h"
#include "core/support/Protocols.h"

// Takes every instance of the protocol away; to be run on the boot's stack.
inline void RemoveService(const Guid& protocol)
{
    for (const EfiHandle handle : LocateHandles(protocol).value_or(PoolArray<EfiHandle>()))
        UninstallInterface(handle, protocol, HandleInterface(handle, protocol).value_or(nullptr));
}

#include "tests/firmware/Machine.h"

#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#endif

// A machine with a disk that the board makes a boot option for, and no time to wait at POST unless asked: a POST flow
// that goes on boots it, and its loader takes the machine over.
struct BootableMachine {
    Machine machine;

    explicit BootableMachine(u8 timeoutSeconds = 0, hosted::MachineSetup setup = {}) : machine(setup)
    {
        machine.AddDisk().Write(u"\\EFI\\BOOT\\BOOTX64.EFI", std::vector<u8>{'M', 'Z', 0x90, 0x00});
        const std::vector<u8> noWait{timeoutSeconds, 0};
        machine.Nvram().Write(u"Timeout", GlobalVariableGuid, VariableAttributes::StoredForAll, noWait);
        machine.Nvram().Write(u"TvxBootTimeout", "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid,
                              VariableAttributes::StoredForAll, noWait);
    }

    // A boot that takes the machine over leaves the driver's memory behind, as on a real machine.
    template <typename Step>
    void Abandoning(Step step)
    {
#if __has_feature(address_sanitizer)
        const __lsan::ScopedDisabler abandoned;
#endif
        step();
    }

    void Boot()
    {
        Abandoning([&] { machine.Boot(); });
    }
    void Press(hosted::Key key)
    {
        Abandoning([&] { machine.Press(key); });
    }
    void Advance(hosted::Ticks duration)
    {
        Abandoning([&] { machine.Advance(duration); });
    }
    // Leaves the logo for the text POST screen, which shows the messages printed so far, as TAB would.
    void ShowPostMessages()
    {
        machine.Run([] { LocateProtocol<PostServicesProtocol>().value()->SwitchLogoToTextScreen(); });
    }

    bool Booted() const { return machine.HandedOverTo().has_value(); }
    bool InSetup() const
    {
        const PostState state = Post().state.load();
        return state == PostState::EnteringSetup || state == PostState::InSetup;
    }
};
