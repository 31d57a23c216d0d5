#include "board/services/SignatureList.h"

#include "board/services/Sha256.h"
#include "core/support/Protocols.h"
#include "platform/SignatureList.h"

namespace {

EFI_STATUS EFIAPI Reserved(SignatureListProtocol*)
{
    return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI Hash(SignatureListProtocol*, const Guid* algorithm, usize count, const u8* const* data,
                       const usize* length, u8* digest)
{
    if (!algorithm || !data || !length || !digest)
        return EFI_INVALID_PARAMETER;
    if (*algorithm != HashAlgorithmSha256Guid)
        return EFI_UNSUPPORTED;
    Sha256Hash hash;
    for (usize i = 0; i < count; ++i)
        hash.Add({data[i], length[i]});
    const auto result = hash.Finish();
    for (usize i = 0; i < result.size(); ++i)
        digest[i] = result[i];
    return EFI_SUCCESS;
}

constinit SignatureListProtocol service{Reserved, Reserved, Hash};

}  // namespace

EFI_STATUS InstallSignatureList()
{
    return InstallProtocolOnce(service);
}
