/*
 * Checks how NvarStore finds a variable by name and GUID: which copy in a chain counts, how names
 * and GUIDs are matched, and how far damage to one record reaches. StoreBuilder makes the bytes,
 * and some tests then overwrite or cut them. Results come through Lookup, where no value means
 * that the store gave nothing for that name.
 */
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "tests/variables/NvarStores.h"

namespace {

using namespace testing_variables;

// Copies the bytes that were found, so that a result can be compared with a vector or with
// nullopt.
std::optional<std::vector<u8>> Lookup(const std::vector<u8>& store, std::u16string_view name, const Guid& guid = Vendor)
{
    const auto data = NvarStore(store).Variable(name, guid);
    return data ? std::optional(std::vector<u8>(data->begin(), data->end())) : std::nullopt;
}

TEST(NvarStore, TheNewestValidCopyOfAChainCounts)
{
    struct Case {
        bool thirdChecksumRight;
        std::vector<u8> expected;
    };
    // With a right checksum the third copy wins; with a wrong one the lookup falls back to the
    // second, not to the first.
    for (const Case& c : {Case{true, {3, 3}}, Case{false, {2, 2}}}) {
        StoreBuilder builder;
        builder.Add({.name = u"Before", .data = {9}});
        const usize first = builder.Add({.name = u"Setup", .data = {1, 1}, .checksum = true});
        builder.Add({.name = u"Between", .data = {8}});
        const usize second = builder.Add({.data = {2, 2}, .dataOnly = true, .checksum = true});
        const usize third = builder.Add({.data = {3, 3}, .dataOnly = true, .checksum = c.thirdChecksumRight});
        builder.Chain(first, second);
        builder.Chain(second, third);
        const auto store = builder.Build();
        EXPECT_EQ(Lookup(store, u"Setup"), c.expected);
        // The copies are not variables of their own, and the scan still reaches what lies around them.
        EXPECT_EQ(Lookup(store, u"Between"), std::vector<u8>{8});
        EXPECT_EQ(Lookup(store, u"Before"), std::vector<u8>{9});
    }
}

TEST(NvarStore, MatchesNamesOfEitherWidthAndGuidsOfTheTable)
{
    StoreBuilder builder;
    // Index 0 is the table's first GUID, Other, and index 1 is Vendor, which Lookup uses unless
    // told otherwise.
    builder.Add({.name = u"Lang", .data = {1}, .ascii = true, .guidIndex = 1});
    builder.Add({.name = u"Timeout", .data = {2}, .guidIndex = 0});
    builder.Add({.name = u"Far", .data = {3}, .guidIndex = 7});  // Beyond the table.
    const auto store = builder.Build({Other, Vendor});

    EXPECT_EQ(Lookup(store, u"Lang"), std::vector<u8>{1});
    EXPECT_EQ(Lookup(store, u"Timeout", Other), std::vector<u8>{2});
    EXPECT_EQ(Lookup(store, u"Timeout"), std::nullopt);
    // A name has to match in full: neither a part of the stored name nor a longer one finds it.
    EXPECT_EQ(Lookup(store, u"Lan"), std::nullopt);
    EXPECT_EQ(Lookup(store, u"Language"), std::nullopt);
    EXPECT_EQ(Lookup(store, u"Far"), std::nullopt);
}

TEST(NvarStore, DamagedRecordsAreSkippedAndNeverReadBeyondTheStore)
{
    StoreBuilder builder;
    builder.Add({.name = u"First", .data = {0}});
    const usize damaged = builder.Add({.name = u"Damaged", .data = {1}});
    builder.Add({.name = u"Kept", .data = {2}, .checksum = true});
    const std::vector<u8> good = builder.Build();

    struct Case {
        const char* what;
        usize at;
        std::vector<u8> bytes;
        bool keptFound;
    };
    // Within a record the signature is at 0, the size at 4 in two bytes, the distance to a newer
    // copy at 6 in three bytes and the flags at 9, low bytes first. So F0 0F is a size of 0x0FF0,
    // far more than the store holds, and a size of 4 is less than the head of 10 bytes.
    const Case cases[] = {
        {"a wrong signature", damaged, {'N', 'V', 'A', 'X'}, true},
        {"an erased record", damaged + 9, {0xFF}, true},
        // A size that leads nowhere ends the scan.
        {"a size below the head", damaged + 4, {4, 0}, false},
        {"a size beyond the store", damaged + 4, {0xF0, 0x0F}, false},
        {"a newer copy beyond the store", damaged + 6, {0xF0, 0xFF, 0x00}, true},
        {"a next offset inside the record", damaged + 6, {2, 0, 0}, true},
    };
    for (const Case& c : cases) {
        std::vector<u8> store = good;
        std::copy(c.bytes.begin(), c.bytes.end(), store.begin() + static_cast<std::ptrdiff_t>(c.at));
        EXPECT_EQ(Lookup(store, u"Damaged"), std::nullopt) << c.what;
        // Kept lies behind the damaged record, so it is found just when that record's size still
        // leads to it.
        EXPECT_EQ(Lookup(store, u"Kept").has_value(), c.keptFound) << c.what;
    }
    // A store whose first record is damaged holds nothing.
    std::vector<u8> store = good;
    store[0] = 'X';
    EXPECT_EQ(Lookup(store, u"Kept"), std::nullopt);
    for (usize size = 0; size < good.size(); ++size) {
        const std::vector<u8> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        // Kept is the last record, so each shorter store cuts into it or leaves it out.
        EXPECT_EQ(Lookup(cut, u"Kept"), std::nullopt) << size;
        // Whether First is still whole depends on the cut, so its result is not checked; the call
        // makes the scan run up to the cut.
        Lookup(cut, u"First");
    }
}

}  // namespace
