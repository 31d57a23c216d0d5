/*
 * Checks which default values setup variables get from a stored default store and from the
 * questions' own defaults, and what keeps its present value. The first test takes the whole path:
 * a store made with StoreBuilder goes into NVRAM, its values are loaded into the variable cache,
 * and a save writes them back to NVRAM. The others hand bytes straight to the functions that merge
 * a single variable or arrange the legacy device order.
 */
#include <gtest/gtest.h>
#include <vector>

#include "core/variables/Defaults.h"
#include "tests/firmware/Machine.h"
#include "tests/variables/NvarStores.h"
#include "tests/variables/SetupVariables.h"

namespace {

using namespace testing_variables;
using hosted::Machine;

// Adds the zero byte that ends the text.
std::vector<u8> Text(std::string_view text)
{
    std::vector<u8> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

std::vector<u8> Filled(usize size, u8 value)
{
    return std::vector<u8>(size, value);
}

TEST(Defaults, TheNewestGoodCopyInTheStoreIsLoadedButPasswordsAndLanguageStay)
{
    Machine machine;
    machine.Attach();
    machine.Nvram().Write(u"Setup", BoardGuid, VariableAttributes::StoredForAll, Filled(8, 0x00));
    // Bytes 0 to 63 are passwords and byte 64 is not, so it gets a value of its own: after the
    // load it alone has changed, to the store's 0x55.
    std::vector<u8> passwords = Filled(65, 0xAA);
    passwords[64] = 0;
    machine.Nvram().Write(u"Passwords", BoardGuid, VariableAttributes::StoredForAll, passwords);
    machine.Nvram().Write(u"PlatformLang", Text("en-US"));

    StoreBuilder store;
    const usize first = store.Add({.name = u"Setup", .data = Filled(8, 0x11), .checksum = true});
    store.Add({.name = u"Passwords", .data = Filled(65, 0x55)});
    store.Add({.name = u"PlatformLang", .data = Text("de-DE")}, GlobalVariableGuid);
    // A data-only record has no name, so this copy and the next belong to Setup just through the
    // chain made below.
    const usize second = store.Add({.data = Filled(8, 0x22), .dataOnly = true, .checksum = true});
    const usize third = store.Add({.data = Filled(8, 0x33), .dataOnly = true, .checksum = false});
    // The chain runs 0x11, 0x22, 0x33. The last has a wrong checksum, so 0x22 is what ends up in
    // NVRAM.
    store.Chain(first, second);
    store.Chain(second, third);
    machine.Nvram().Write(u"StdDefaults", DefaultsStoreGuid, VariableAttributes::StoredForAll, store.Build());

    // The questions' defaults of 0x44 differ from the bytes in the store, so a result shows which
    // of the two sources it came from.
    SetupVariables variables(
        BoardVariables(),
        {
            {.variable = Variable::Setup, .offset = 0, .manufacturing = Filled(8, 0x44), .standard = Filled(8, 0x44)},
            {.variable = Variable::Passwords, .offset = 64, .manufacturing = {1}, .standard = {1}},
            {.variable = Variable::Language, .offset = 0, .manufacturing = {1, 0}, .standard = {1, 0}},
        });
    // The copies are loaded first, since Build is then handed the standard ones.
    ASSERT_EQ(LoadDefaultCopies(), EFI_SUCCESS);
    ASSERT_EQ(VariableCache().Build(&VariableCache().StandardDefaults()), EFI_SUCCESS);
    // This changes the cache alone and marks it as changed; NVRAM gets the values with the save.
    ASSERT_TRUE(LoadDefaults(VariableCache().StandardDefaults(), nullptr));
    EXPECT_TRUE(VariableCache().changesPending);
    ASSERT_TRUE(SaveAllChanges(nullptr));

    EXPECT_EQ(machine.Nvram().Read(u"Setup", BoardGuid), Filled(8, 0x22));
    std::vector<u8> expected = Filled(65, 0xAA);
    expected[64] = 0x55;
    EXPECT_EQ(machine.Nvram().Read(u"Passwords", BoardGuid), expected);
    EXPECT_EQ(machine.Nvram().Read(u"PlatformLang"), Text("en-US"));
    // Without a default store the question's own default counts.
    EXPECT_EQ(VariableCache().ManufacturingDefaults()[Variable::Setup].size(), 8u);
    EXPECT_EQ(VariableCache().ManufacturingDefaults()[Variable::Setup][0], 0x44);
}

TEST(Defaults, AStoreValueReplacesAShorterEntryAndOverlaysALongerOne)
{
    Machine machine;
    machine.Attach();
    SetupVariables variables;
    StoreBuilder builder;
    builder.Add({.name = u"Setup", .data = {1, 2, 3, 4}});
    const std::vector<u8> bytes = builder.Build();
    const NvarStore store(bytes);

    struct Case {
        std::vector<u8> entry;
        std::vector<u8> expected;
    };
    // The entry of two bytes grows to the store's four, the one of six keeps its last two, and the
    // empty one becomes the store's value.
    for (const Case& c :
         {Case{{9, 9}, {1, 2, 3, 4}}, Case{{9, 9, 9, 9, 9, 9}, {1, 2, 3, 4, 9, 9}}, Case{{}, {1, 2, 3, 4}}}) {
        Buffer entry = *Buffer::CopyOf(c.entry);
        ApplyNvarDefault(Variable::Setup, store, entry);
        EXPECT_EQ(std::vector<u8>(entry.begin(), entry.end()), c.expected);
    }
}

TEST(Defaults, APasswordRecordNeverTakesPasswordsFromAStore)
{
    Machine machine;
    machine.Attach();
    SetupVariables variables;
    StoreBuilder builder;
    builder.Add({.name = u"Passwords", .data = Filled(65, 0x55)});
    const std::vector<u8> bytes = builder.Build();
    const NvarStore store(bytes);

    // Also when there is no stored record to keep the passwords from.
    Buffer entry;
    // The empty entry grows to 65 bytes. The store's 0x55 reaches byte 64, while the password
    // bytes are zero.
    ApplyNvarDefault(Variable::Passwords, store, entry);
    std::vector<u8> expected(65, 0);
    expected[64] = 0x55;
    EXPECT_EQ(std::vector<u8>(entry.begin(), entry.end()), expected);
}

TEST(Defaults, TheDefaultLegacyOrderTakesTheGroupOrderOfTheCurrentOne)
{
    Machine machine;
    machine.Attach();
    // A group is a type of four bytes, a length of two and then the 16-bit entries. The length
    // counts itself but not the type: two entries give 2 + 2 * 2 = 6.
    const auto group = [](u32 type, std::initializer_list<u16> indices) {
        std::vector<u8> bytes = {static_cast<u8>(type), 0, 0, 0, static_cast<u8>(2 + 2 * indices.size()), 0};
        const std::vector<u8> entries = Bytes16(indices);
        bytes.insert(bytes.end(), entries.begin(), entries.end());
        return bytes;
    };
    const auto join = [](std::vector<u8> a, const std::vector<u8>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    machine.Nvram().Write(u"LegacyDevOrder", LegacyOrderVariableGuid, VariableAttributes::StoredForAll,
                          join(group(2, {1, 2}), group(5, {3})));

    // The current order has group 2 before group 5, and so has the result. Within group 2 the
    // default's 2, 1 wins over the current 1, 2.
    const auto arranged = ArrangeDefaultLegacyDevOrder(join(group(5, {3}), group(2, {2, 1})));
    ASSERT_TRUE(arranged);
    EXPECT_EQ(std::vector<u8>(arranged->begin(), arranged->end()), join(group(2, {2, 1}), group(5, {3})));
    // A default that lacks a group of the current order gives nothing.
    EXPECT_EQ(StatusOf(ArrangeDefaultLegacyDevOrder(join(group(5, {3}), group(3, {2, 1})))), EFI_NOT_FOUND);
}

}  // namespace
