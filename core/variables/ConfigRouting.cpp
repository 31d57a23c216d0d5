#include "core/variables/ConfigRouting.h"

#include <cstring>

#include "core/forms/CallbackContext.h"
#include "core/support/ConfigHex.h"
#include "core/support/DevicePath.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "uefi/DevicePath.h"
#include "uefi/HiiConfigAccess.h"
#include "uefi/HiiConfigRouting.h"
#include "uefi/HiiDatabase.h"

namespace {

bool IsNameValue(const SetupVariableRecord& variable)
{
    return Has(variable.flags, VariableFlags::NameValueVarstore);
}

// The record is packed, so its name is copied out before it is read.
String NameOf(const SetupVariableRecord& variable)
{
    std::array<char16_t, VariableNameLength> name;
    std::memcpy(name.data(), reinterpret_cast<const u8*>(&variable) + offsetof(SetupVariableRecord, name),
                sizeof(name));
    return String(FieldText(std::span<const char16_t>(name)));
}

Result<EfiHandle> DriverOf(const SetupVariableRecord& variable)
{
    EfiHandle driver = nullptr;
    TRY(Hii().database->GetPackageListHandle(Hii().database, variable.package, &driver));
    // A package list published without a driver has nobody who could answer for its variables.
    if (!driver)
        return Error(EFI_NOT_FOUND);
    return driver;
}

// A string that a driver or the routing protocol allocated for us.
Result<String> TakeResults(EFI_STATUS status, char16_t* results)
{
    const PoolPtr<char16_t> owner(results);
    TRY(status);
    // A driver that succeeds without an answer has not given the value.
    if (!results)
        return Error(EFI_NOT_FOUND);
    return String(results);
}

}  // namespace

Result<String> GetVariableConfigHeader(const SetupVariableRecord& variable)
{
    const EfiHandle driver = TRY(DriverOf(variable));
    const auto* path = TRY(HandleProtocol<EfiDevicePath>(driver));
    const Bytes pathBytes(reinterpret_cast<const u8*>(path), GetDevicePathByteCount(path));
    Guid guid;
    std::memcpy(&guid, &variable, sizeof(guid));
    return BuildConfigHeader(guid, NameOf(variable), pathBytes);
}

Result<Buffer> ExtractVariableConfig(const SetupVariableRecord& variable, u32 offset, u32 width)
{
    const String header = TRY(GetVariableConfigHeader(variable));
    const bool nameValue = IsNameValue(variable);
    const String name = NameOf(variable);
    const String request = nameValue ? header + u"&" + name : header + OffsetWidthElement(offset, width);

    const CallbackScope context({.package = variable.package});
    EFI_STATUS status;
    char16_t* results = nullptr;
    const char16_t* progress = nullptr;
    {
        const DriverCallFlag calling(DriverCalls().driverCallInProgress);
        if (nameValue) {
            const EfiHandle driver = TRY(DriverOf(variable));
            auto* access = TRY(HandleProtocol<EfiHiiConfigAccessProtocol>(driver));
            status = access->ExtractConfig(access, request.c_str(), &progress, &results);
        } else {
            auto* routing = Hii().configRouting;
            status = routing->ExtractConfig(routing, request.c_str(), &progress, &results);
        }
    }
    const String response = TRY(TakeResults(status, results));
    TRY(ValidateConfigResp(response, nameValue));
    return nameValue ? DecodeNameValue(response, name, width) : DecodeConfigValue(response, width);
}

EFI_STATUS RouteVariableConfig(const SetupVariableRecord& variable, Bytes value)
{
    const String header = TRY(GetVariableConfigHeader(variable));
    const String configuration =
        IsNameValue(variable)
            ? header + u"&" + NameOf(variable) + u"=" + ConfigValueToHex(value) + u"&"
            : header + FormatString(u"&OFFSET=0&WIDTH=%x&VALUE=", value.size()) + BytesToHexText(value);
    const DriverCallFlag calling(DriverCalls().driverCallInProgress);
    const char16_t* progress = nullptr;
    auto* routing = Hii().configRouting;
    return routing->RouteConfig(routing, configuration.c_str(), &progress);
}
