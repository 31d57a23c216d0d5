// How this POST is to end: the table that maps each boot flow (the value of "BootFlow", which other drivers, the
// operating system's request and the POST hotkeys leave) to what POST does with it, and the boot menu that one of
// them runs.
#pragma once

#include "core/support/Nvram.h"
#include "uefi/Status.h"

namespace Nv {

inline constexpr Guid BootFlowGuid = "EF152FB4-7B2F-427D-BDB4-7E0A05826E64"_guid;
inline constexpr NvVariable BootFlow{u"BootFlow", BootFlowGuid, VariableAttributes::BootServiceAccess};
// Another driver's flow, which takes precedence over "BootFlow" for what the flow does, when it is not 0.
inline constexpr NvVariable TpmBootFlow{u"TPMBootFlow", "B6460A49-0AC1-484F-AE58-F16EB239DB3D"_guid,
                                        VariableAttributes::BootServiceAccess};

}  // namespace Nv

namespace Events {

inline constexpr Guid BootFallback = "06449BC5-4494-4F8C-8773-1D2464C0E7EC"_guid;

}  // namespace Events

// One row of the table. The page target's three words stand where the setup page jump reads them.
struct BootFlowRow {
    u32 flow;
    u16 pageClass;  // 0: no page.
    u16 pageSubclass;
    u16 pageFormId;
    u16 reserved[3];
    StringId messageId;  // Shown on the text screen when not 0, for messageSeconds (0: until something replaces it).
    u16 messageSeconds;
    bool opensPage;            // The dispatch opens the page target.
    bool keepsStatus;          // Otherwise the dispatch says EFI_UNSUPPORTED: this flow never boots.
    bool fallbackRetries;      // With nothing booted the boot order is tried again instead of entering setup.
    bool fallbackDefaultPath;  // With nothing booted the removable-media default is tried on every volume.
    bool endsNotStarted;       // No POST wait and no setup: the dispatch answers EFI_NOT_STARTED.
    EFI_STATUS (*handler)(const BootFlowRow& row);
};

// The row of the flow, or null for a flow that the table does not know.
const BootFlowRow* FindBootFlowRow(u32 flow);
// The key-check list's handler for the update from disk, which runs when that flow is dispatched. False when the
// table has no row for that flow.
bool SetUpdateFromDiskHandler(EFI_STATUS (*handler)(const BootFlowRow& row));

// The flow that this POST follows: "TPMBootFlow" when it is set, else "BootFlow"; 0 when neither is.
u32 CurrentBootFlow();

// Runs the current flow's row. EFI_SUCCESS for a flow that the table does not know.
EFI_STATUS DispatchBootFlow();
// What the current flow does when nothing could be booted: EFI_NOT_STARTED to try again, EFI_UNSUPPORTED (or
// EFI_SUCCESS for a flow that the table does not know) to enter setup.
EFI_STATUS RunBootFlowFallback();

// The boot menu: the password, then the menu until the user leaves it for setup; a choice that boots does not come
// back. Always EFI_SUCCESS.
EFI_STATUS RunBootMenu();
