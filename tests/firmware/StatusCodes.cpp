// The Status Code protocol, which records every code for the test to look at.
#include <cstring>

#include "tests/firmware/Boot.h"

namespace hosted {

namespace {

EFI_STATUS EFIAPI ReportStatusCode(StatusCodeType type, StatusCodeValue value, u32 instance, const Guid* callerId,
                                   const EfiStatusCodeData* data)
{
    Boot& boot = Boot::Current();
    ReportedStatusCode code{type, value, instance, callerId ? *callerId : Guid{}, {}};
    if (data) {
        // The extended data follows its header, whose size says where.
        const auto* bytes = reinterpret_cast<const u8*>(data);
        code.data.assign(bytes + data->headerSize, bytes + data->headerSize + data->size);
    }
    boot.statusCodes.push_back(std::move(code));
    return EFI_SUCCESS;
}

}  // namespace

void Boot::InstallStatusCode()
{
    statusCode_.ReportStatusCode = ReportStatusCode;
    EfiHandle handle = nullptr;
    protocols.Install(&handle, &EfiStatusCodeProtocol::Id, InterfaceType::Native, &statusCode_);
}

}  // namespace hosted
