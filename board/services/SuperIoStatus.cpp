#include "board/services/SuperIoStatus.h"

#include "core/support/Nvram.h"

namespace {

constexpr Guid SuperIoStatusGuid = "5820DE98-FC8E-4B0B-A4B9-0A940D162A7E"_guid;

enum SuperIoStatusBit : u16 {
    SerialPortEnabled = 0x0001,
    Ps2KeyboardConnected = 0x0400,
    Ps2MouseConnected = 0x4000,
};

}  // namespace

EFI_STATUS PublishSuperIoStatus()
{
    const u16 status = SerialPortEnabled | Ps2KeyboardConnected | Ps2MouseConnected;
    return WriteVariable({u"SIO_DEV_STATUS_VAR", SuperIoStatusGuid,
                          VariableAttributes::BootServiceAccess | VariableAttributes::RuntimeAccess},
                         status);
}
