#include "post/hooks/SecureBootStatus.h"

#include <optional>
#include <string_view>

#include "BuildSettings.h"
#include "core/forms/CallbackContext.h"
#include "core/setup/FormBrowser.h"
#include "core/support/ByteReader.h"
#include "core/support/Protocols.h"
#include "platform/SignatureList.h"

namespace {

struct KeyDatabase {
    NvVariable variable;
    NvVariable defaultTwin;
};

constexpr KeyDatabase KeyDatabases[] = {
    {{u"dbx", ImageSecurityDatabaseGuid}, {u"dbxDefault", GlobalVariableGuid}},
    {{u"dbt", ImageSecurityDatabaseGuid}, {u"dbtDefault", GlobalVariableGuid}},
    {{u"dbr", ImageSecurityDatabaseGuid}, {u"dbrDefault", GlobalVariableGuid}},
    {{u"db", ImageSecurityDatabaseGuid}, {u"dbDefault", GlobalVariableGuid}},
    {{u"KEK", GlobalVariableGuid}, {u"KEKDefault", GlobalVariableGuid}},
    {{u"PK", GlobalVariableGuid}, {u"PKDefault", GlobalVariableGuid}},
};
static_assert(std::size(KeyDatabases) == std::tuple_size_v<KeyDatabaseStatuses>);

constexpr const char16_t* ModeVariables[] = {u"SetupMode", u"SecureBoot", u"VendorKeys", u"AuditMode", u"DeployedMode"};

constexpr Guid CertX509Guid = "A5C059A1-94E4-4AA7-87B5-AB155C2BF072"_guid;
constexpr Guid CertRsa2048Guid = "3C5766E8-269C-4E34-AA14-ED776E85B3B6"_guid;

constexpr usize SignatureListHeaderSize = 28;
constexpr usize SignatureOwnerSize = 16;

using Digest = std::array<u8, 32>;

constexpr std::optional<Digest> DigestFromHex(std::string_view hex)
{
    Digest digest{};
    if (hex.size() != 2 * digest.size())
        return std::nullopt;
    const auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    for (usize i = 0; i < digest.size(); ++i) {
        const int high = nibble(hex[2 * i]);
        const int low = nibble(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        digest[i] = static_cast<u8>(high << 4 | low);
    }
    return digest;
}

constexpr auto KnownFirst = DigestFromHex(BuildSettings::KnownCertificateFirst);
constexpr auto KnownSecond = DigestFromHex(BuildSettings::KnownCertificateSecond);
static_assert(KnownFirst && KnownSecond, "The known certificates' digests are 64 hexadecimal digits each");

// One EFI_SIGNATURE_LIST inside the data, with its sizes checked against the data and against each other.
struct SignatureList {
    Guid type;
    Bytes whole;
    std::optional<Bytes> firstSignatureData;  // Behind its owner GUID; none when the sizes leave no room for it.
};

// The list at the start of `data`; nothing when its size is 0 or it does not fit, which ends a walk.
std::optional<SignatureList> ReadSignatureList(Bytes data)
{
    ByteReader in(data);
    const auto type = in.Read<Guid>();
    const auto listSize = in.Read<u32>();
    const auto headerSize = in.Read<u32>();
    const auto signatureSize = in.Read<u32>();
    if (!type || !listSize || !headerSize || !signatureSize || *listSize < SignatureListHeaderSize ||
        *listSize > data.size())
        return std::nullopt;
    SignatureList list{*type, data.first(*listSize), std::nullopt};
    const u64 firstEnd = u64{SignatureListHeaderSize} + *headerSize + *signatureSize;
    if (*signatureSize > SignatureOwnerSize && firstEnd <= *listSize)
        list.firstSignatureData = data.subspan(SignatureListHeaderSize + *headerSize + SignatureOwnerSize,
                                               *signatureSize - SignatureOwnerSize);
    return list;
}

bool HoldsKnownCertificate(Bytes data, SignatureListProtocol* hash)
{
    if (!hash)
        return false;
    usize offset = 0;
    while (offset < data.size()) {
        const auto list = ReadSignatureList(data.subspan(offset));
        if (!list)
            return false;
        offset += list->whole.size();
        if ((list->type != CertX509Guid && list->type != CertRsa2048Guid) || !list->firstSignatureData)
            continue;
        const Bytes signature = *list->firstSignatureData;
        const u8* address = signature.data();
        const usize length = signature.size();
        Digest digest{};
        if (Failed(hash->Hash(hash, &HashAlgorithmSha256Guid, 1, &address, &length, digest.data())))
            continue;
        if (digest == *KnownFirst || digest == *KnownSecond)
            return true;
    }
    return false;
}

KeyDatabaseStatus Classify(const KeyDatabase& database, SignatureListProtocol* hash)
{
    const auto data = ReadVariableAlloc(database.variable);
    if (!data)
        return VariableExists(database.variable) ? KeyDatabaseStatus::Present : KeyDatabaseStatus::Absent;
    KeyDatabaseStatus status = KeyDatabaseStatus::Present;
    const Bytes current = data->AsBytes();
    // A default longer than the data cannot be inside it.
    if (auto twin = Buffer::Allocate(current.size())) {
        if (const auto read = ReadVariableInto(database.defaultTwin, twin->AsBytes()); read && *read != 0) {
            const Bytes defaults = twin->AsBytes().first(*read);
            for (usize offset = 0; offset + defaults.size() <= current.size();) {
                if (CompareBytes(current.subspan(offset, defaults.size()), defaults) == 0) {
                    status = current.size() <= defaults.size() ? KeyDatabaseStatus::Default
                                                               : KeyDatabaseStatus::DefaultAndMore;
                    break;
                }
                const auto list = ReadSignatureList(current.subspan(offset));
                if (!list)
                    break;
                offset += list->whole.size();
            }
        }
    }
    if (HoldsKnownCertificate(current, hash))
        status = KeyDatabaseStatus::KnownCertificate;
    return status;
}

}  // namespace

KeyDatabaseStatuses ClassifyKeyDatabases()
{
    SignatureListProtocol* hash = FindProtocol<SignatureListProtocol>();
    KeyDatabaseStatuses statuses{};
    for (usize i = 0; i < statuses.size(); ++i)
        statuses[i] = Classify(KeyDatabases[i], hash);
    return statuses;
}

EFI_STATUS UpdateSecureVarPresent()
{
    WriteVariable(Nv::SecureVarPresent, ClassifyKeyDatabases());
    return MirrorSecureBootState();
}

EFI_STATUS MirrorSecureBootState()
{
    const DriverCallFlag open(DriverCalls().callbackAllowed);
    const auto present = ReadVariable<KeyDatabaseStatuses>(Nv::SecureVarPresent);
    EFI_STATUS status = present
                            ? WriteBrowserVariable(BytesOf(*present), SecureBootSetupGuid, Nv::SecureVarPresent.name)
                            : StatusOf(present);
    for (const char16_t* name : ModeVariables) {
        // A mode variable that the firmware does not keep reads as off.
        const u8 value = ReadVariable<u8>({name, GlobalVariableGuid}).value_or(0);
        status = WriteBrowserVariable(BytesOf(value), GlobalVariableGuid, name);
    }
    return status;
}
