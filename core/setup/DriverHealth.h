// The state of the platform's drivers as they report it through Driver Health, for the driver health page and for
// the boot manager. The page lists the drivers, then the controllers of the one that the user chose, and carries out
// what a controller's state asks for: showing its messages, repairing, configuring, reconnecting or rebooting.
#pragma once

#include <optional>
#include <vector>

#include "core/support/DevicePath.h"
#include "core/support/Nvram.h"
#include "core/variables/SetupDataRecords.h"
#include "uefi/DriverHealth.h"

// The number of controller entries that the driver health page shows, for the driver chosen last.
inline constexpr NvVariable DriverHealthControllerCount{
    u"DrvHealthCtrlCnt", "58279C2D-FB19-466E-B42E-CD437016DC25"_guid, VariableAttributes::BootServiceAccess};

// One controller of the chosen driver, or one child of it.
struct HealthRecord {
    EfiHandle controller = nullptr;
    EfiHandle child = nullptr;  // Null for the controller itself.
    DriverHealthStatus status = DriverHealthStatus::Healthy;
};

// The fixed English name of a state; null for one that the standard does not define.
const char16_t* HealthStatusText(DriverHealthStatus status);

// The index-th driver with Driver Health, its name and its overall state.
std::optional<String> DriverHealthDriverText(u16 index);

// Builds the controller list of the index-th driver and stores its size for the page.
void StoreDriverHealthCount(u16 driverIndex);
u16 CollectDriverHealthControllers(u16 driverIndex);
const std::vector<HealthRecord>& DriverHealthControllers();

// The record's name and state, asked again; the state is kept in the record.
std::optional<String> DriverHealthControllerText(HealthRecord& record);

// Does what the state of the entry-th controller asks for. `control` is the entry on the page.
void RepairDriverHealthEntry(SetupControlRecord& control, u16 entryIndex);

// Shows the first strings of a driver's message list in one box.
void ShowHealthMessages(const EfiDriverHealthHiiMessage* messages);

// Before a boot: repairs the controller that the path leads to. EFI_SUCCESS only when it ends up healthy;
// EFI_UNSUPPORTED when no driver reports on it or it stays unhealthy.
EFI_STATUS RepairDriverHealth(const DevicePath& path);

// The driver with Driver Health that manages the controller, and how the driver names it: the controller itself, or
// a parent with the controller as its child.
struct HealthManager {
    EfiHandle driver = nullptr;
    EfiHandle controller = nullptr;
    EfiHandle child = nullptr;
};
std::optional<HealthManager> FindDriverHealthManager(EfiHandle controller);
