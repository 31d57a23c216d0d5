/*
 * Checks how the Secure Boot key databases are classified and how the result is stored as a
 * variable. The tests build signature lists byte by byte, store them before the boot and then
 * compare the six statuses. The position of a status in the array stands for its database, so the
 * order in the expected values matters.
 */
#include <gtest/gtest.h>

#include "BuildSettings.h"
#include "post/hooks/SecureBootStatus.h"
#include "tests/firmware/Machine.h"
#include "tests/post/hooks/HookFixtures.h"

namespace {

constexpr Guid X509 = "A5C059A1-94E4-4AA7-87B5-AB155C2BF072"_guid;
constexpr Guid Sha256Type = "C1C41626-504C-4092-ACA9-41F936934328"_guid;
// No signature list here carries this GUID. It identifies the service that the last test removes.
constexpr Guid SignatureListGuid = "5F87BA17-957D-433D-9E15-C0E7C8798899"_guid;
constexpr Guid Owner = "11111111-2222-3333-4444-555555555555"_guid;

void Append(std::vector<u8>& out, const void* data, usize size)
{
    const auto* bytes = static_cast<const u8*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

// One EFI_SIGNATURE_LIST with one signature of `data` behind the owner.
std::vector<u8> SignatureList(const Guid& type, const std::vector<u8>& data)
{
    std::vector<u8> list;
    // An owner of 16 bytes stands before the data, and the list header takes 16 + 3 * 4 = 28. A
    // hash of 32 bytes thus gives a signature of 48 and a list of 76.
    const u32 signatureSize = static_cast<u32>(16 + data.size());
    const u32 listSize = 28 + signatureSize;
    const u32 headerSize = 0;
    // The order is the layout: type at 0, list size at 16, header size at 20, signature size at
    // 24, owner at 28, data at 44.
    Append(list, &type, sizeof(type));
    Append(list, &listSize, 4);
    Append(list, &headerSize, 4);
    Append(list, &signatureSize, 4);
    Append(list, &Owner, sizeof(Owner));
    Append(list, data.data(), data.size());
    return list;
}

// The first list is taken by value, so the caller's copy stays usable. Lists that follow each
// other directly form one database.
std::vector<u8> Concat(std::vector<u8> a, const std::vector<u8>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<u8> Text(std::string_view text)
{
    return {text.begin(), text.end()};
}

void Store(Machine& machine, std::u16string_view name, const Guid& guid, const std::vector<u8>& value)
{
    machine.Nvram().Write(name, guid, VariableAttributes::StoredForAll, value);
}

TEST(SecureBootStatus, ClassifiesEachDatabaseAgainstItsDefaultAndTheKnownCertificates)
{
    Machine machine;
    const auto hashList = SignatureList(Sha256Type, std::vector<u8>(32, 0xAB));
    const auto otherCertificate = SignatureList(X509, Text("someone else's certificate"));
    // The known certificate: its digest is a build setting, of these bytes in the reference build.
    const auto knownCertificate = SignatureList(X509, Text("Torvex reference platform key"));
    Store(machine, u"KEK", GlobalVariableGuid, hashList);
    Store(machine, u"KEKDefault", GlobalVariableGuid, hashList);
    Store(machine, u"db", ImageSecurityDatabaseGuid, Concat(hashList, otherCertificate));
    Store(machine, u"dbDefault", GlobalVariableGuid, hashList);
    Store(machine, u"dbx", ImageSecurityDatabaseGuid, knownCertificate);
    Store(machine, u"dbxDefault", GlobalVariableGuid, knownCertificate);
    // A list whose size runs past the data is not walked into.
    auto broken = otherCertificate;
    // Byte 16 is the lowest byte of the list size. The list has 28 + 16 + 26 = 70 bytes, and now
    // claims 255.
    broken[16] = 0xFF;
    Store(machine, u"dbt", ImageSecurityDatabaseGuid, broken);
    machine.Boot();

    KeyDatabaseStatuses statuses{};
    machine.Run([&] { statuses = ClassifyKeyDatabases(); });
    using enum KeyDatabaseStatus;
    // The four stored databases give the four entries that are not Absent. dbx is KnownCertificate
    // although it also equals its default, the broken dbt is merely Present, db is DefaultAndMore
    // and KEK is Default.
    EXPECT_EQ(statuses, (KeyDatabaseStatuses{KnownCertificate, Present, Absent, DefaultAndMore, Default, Absent}));
    machine.Run([] { UpdateSecureVarPresent(); });
    // One byte for each database in the same order, with the status as its number: Absent 0,
    // Present 1, Default 2, DefaultAndMore 3, KnownCertificate 4.
    EXPECT_EQ(machine.Nvram().Read(u"SecureVarPresent", SecureBootSetupGuid), (std::vector<u8>{4, 1, 0, 3, 2, 0}));
}

TEST(SecureBootStatus, WithoutTheHashServiceNoCertificateIsKnown)
{
    Machine machine;
    Store(machine, u"db", ImageSecurityDatabaseGuid, SignatureList(X509, Text("Torvex reference platform key")));
    machine.Boot();
    KeyDatabaseStatuses statuses{};
    machine.Run([&] {
        // Removed before the classification in the same run. The certificate is the one recognised
        // above, but without its digest it counts as any other.
        RemoveService(SignatureListGuid);
        statuses = ClassifyKeyDatabases();
    });
    // Entry 3 is db.
    EXPECT_EQ(statuses[3], KeyDatabaseStatus::Present);
}

}  // namespace
