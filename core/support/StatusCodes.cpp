#include "core/support/StatusCodes.h"

#include "core/support/Protocols.h"

EFI_STATUS SendStatusCode(StatusCodeType type, StatusCode code)
{
    // Looked up for each report rather than kept, so that a reinstalled service is never called through a stale
    // pointer; reports are rare.
    auto* service = TRY(LocateProtocol<EfiStatusCodeProtocol>());
    return service->ReportStatusCode(type, std::to_underlying(code), 0, nullptr, nullptr);
}
