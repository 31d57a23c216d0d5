// A driver of the kind whose forms the engine shows: it owns storage of some bytes behind its Config Access
// protocol, on a handle with a device path, and publishes a package list. Tests give it a callback and read what it
// was asked.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/support/HiiStrings.h"
#include "tests/firmware/DevicePaths.h"
#include "tests/firmware/Machine.h"
#include "uefi/HiiConfigAccess.h"
#include "uefi/HiiConfigRouting.h"
#include "uefi/HiiDatabase.h"

// The firmware calls the three static functions through a protocol interface inside the object,
// and Of leads from that interface back to the object. The installed interfaces point to `self_`
// and to the bytes of `path`, so the object must stay where it was built and `path` must not be
// changed while it lives. The machine must outlive it, since the destructor takes everything off
// again.
class ConfigDriver {
public:
    using Callback =
        std::function<EFI_STATUS(BrowserAction, QuestionId, IfrValueType, EfiIfrTypeValue*, BrowserActionRequest*)>;
    using Extract = std::function<EFI_STATUS(const std::u16string& request, char16_t** results)>;

    // Publishes `packageList` (an empty one when none is given) for a driver on a new handle.
    ConfigDriver(Machine& machine, std::vector<u8> storage, std::vector<u8> packageList = {}, u8 pciDevice = 3)
        : bytes(std::move(storage)), machine_(machine)
    {
        auto& bs = *machine.SystemTable().bootServices;
        bs.LocateProtocol(&EfiHiiConfigRoutingProtocol::Id, nullptr, reinterpret_cast<void**>(&routing_));
        bs.LocateProtocol(&EfiHiiDatabaseProtocol::Id, nullptr, reinterpret_cast<void**>(&database_));
        // Two drivers on one machine need different device numbers, as UEFI does not accept the
        // same device path on a second handle.
        path = hosted::PathBuilder().Add(PciNode{.function = 0, .device = pciDevice}).Build();
        // The null handle asks for a new one, which has to exist before the package list is
        // published for it.
        bs.InstallMultipleProtocolInterfaces(&handle_, &EfiDevicePath::Id, path.data(), &EfiHiiConfigAccessProtocol::Id,
                                             &self_.access, nullptr);
        // The device number is part of the default list, so the lists of two devices differ.
        if (packageList.empty())
            packageList = {0x99, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, pciDevice, 24, 0, 0, 0, 4, 0, 0, 0xDF};
        database_->NewPackageList(database_, reinterpret_cast<const EfiHiiPackageListHeader*>(packageList.data()),
                                  handle_, &package);
    }

    ~ConfigDriver()
    {
        // Undone in reverse order: the list goes while its handle still exists, and the handle
        // goes with its last interface.
        database_->RemovePackageList(database_, package);
        machine_.SystemTable().bootServices->UninstallMultipleProtocolInterfaces(
            handle_, &EfiDevicePath::Id, path.data(), &EfiHiiConfigAccessProtocol::Id, &self_.access, nullptr);
    }

    std::u16string PathHex() const { return hosted::HexOfBytes(path.data(), path.size()); }

    std::vector<u8> bytes;
    std::vector<u8> path;
    HiiHandle package = nullptr;
    Callback callback;
    Extract extract;  // In place of answering from `bytes`.
    std::vector<std::u16string> requests;
    std::vector<std::u16string> configurations;
    std::vector<BrowserAction> actions;

private:
    // `access` has to stay the first member: the protocol hands back its address, and Of reads the
    // same address as a Self.
    struct Self {
        EfiHiiConfigAccessProtocol access;
        ConfigDriver* driver;
    };

    static ConfigDriver& Of(const EfiHiiConfigAccessProtocol* access)
    {
        return *reinterpret_cast<const Self*>(access)->driver;
    }

    static EFI_STATUS EFIAPI ExtractConfig(const EfiHiiConfigAccessProtocol* self, const char16_t* request,
                                           const char16_t** progress, char16_t** results)
    {
        ConfigDriver& driver = Of(self);
        driver.requests.emplace_back(request);
        // The request is already logged, so tests see it even when `extract` answers with an
        // error.
        if (driver.extract)
            return driver.extract(request, results);
        return driver.routing_->BlockToConfig(driver.routing_, request, driver.bytes.data(), driver.bytes.size(),
                                              results, progress);
    }

    static EFI_STATUS EFIAPI RouteConfig(const EfiHiiConfigAccessProtocol* self, const char16_t* configuration,
                                         const char16_t** progress)
    {
        ConfigDriver& driver = Of(self);
        driver.configurations.emplace_back(configuration);
        // ConfigToBlock writes back through its size argument, so it gets a copy and the block
        // keeps its length.
        usize size = driver.bytes.size();
        return driver.routing_->ConfigToBlock(driver.routing_, configuration, driver.bytes.data(), &size, progress);
    }

    static EFI_STATUS EFIAPI CallBack(const EfiHiiConfigAccessProtocol* self, BrowserAction action, QuestionId question,
                                      IfrValueType type, EfiIfrTypeValue* value, BrowserActionRequest* request)
    {
        ConfigDriver& driver = Of(self);
        // Logged before the answer, so an action is seen even without a callback, when the driver
        // answers EFI_UNSUPPORTED.
        driver.actions.push_back(action);
        return driver.callback ? driver.callback(action, question, type, value, request) : EFI_UNSUPPORTED;
    }

    Machine& machine_;
    EfiHiiConfigRoutingProtocol* routing_ = nullptr;
    EfiHiiDatabaseProtocol* database_ = nullptr;
    EfiHandle handle_ = nullptr;
    Self self_{{ExtractConfig, RouteConfig, CallBack}, this};
};
