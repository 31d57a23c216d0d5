/*
 * Checks the variable services of the hosted firmware by going in through the runtime services
 * table and looking at the stored result through machine.Nvram(). Each test builds its own Machine
 * and calls Attach before it touches the system table, so no variable is carried from one test to
 * the next. Set does the writing for most of the tests, under one vendor GUID that keeps their
 * variables apart from those the firmware publishes itself.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/firmware/Machine.h"

namespace {

constexpr Guid Vendor = "3C1B7E9A-2D4F-4E61-9A0B-5C6D7E8F9012"_guid;
constexpr auto Stored = VariableAttributes::StoredForAll;

// Writes size bytes of 0x5A under Vendor and hands back the raw status, so that callers can expect
// failures too. A size of 0 is how the tests delete a variable.
EFI_STATUS Set(Machine& machine, const char16_t* name, usize size, VariableAttributes attributes = Stored)
{
    std::vector<u8> data(size, 0x5A);
    return machine.SystemTable().runtimeServices->SetVariable(name, &Vendor, attributes, size, data.data());
}

TEST(Nvram, SizesAreLimitedAsOnTheRealFirmware)
{
    Machine machine;
    machine.Attach();
    // The two sizes bracket the limit: 33,000 bytes must fit and 61,525 must not. A refused write
    // must also leave no variable behind.
    EXPECT_EQ(Set(machine, u"Big", 33'000), EFI_SUCCESS);
    EXPECT_EQ(Set(machine, u"Bigger", 61'525), EFI_INVALID_PARAMETER);
    EXPECT_FALSE(machine.Nvram().Read(u"Bigger", Vendor));
}

TEST(Nvram, GetVariableReportsTheSizeItNeeds)
{
    Machine machine;
    machine.Attach();
    ASSERT_EQ(Set(machine, u"Value", 12), EFI_SUCCESS);
    EfiRuntimeServices& rt = *machine.SystemTable().runtimeServices;
    u8 buffer[12];
    // Deliberately shorter than the 12 stored bytes. The failed call writes 12 into size, and the
    // next call succeeds only because it passes that updated value back in.
    usize size = 4;
    VariableAttributes attributes{};
    EXPECT_EQ(rt.GetVariable(u"Value", &Vendor, &attributes, &size, buffer), EFI_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(rt.GetVariable(u"Value", &Vendor, &attributes, &size, buffer), EFI_SUCCESS);
    EXPECT_EQ(attributes, Stored);
    EXPECT_EQ(rt.GetVariable(u"value", &Vendor, &attributes, &size, buffer), EFI_NOT_FOUND) << "names are exact";
}

TEST(Nvram, WritesFollowTheRulesOfAttributes)
{
    Machine machine;
    machine.Attach();
    ASSERT_EQ(Set(machine, u"Value", 4), EFI_SUCCESS);
    // The variable exists with the attributes in Stored, so a write with different ones is refused
    // instead of changing them.
    EXPECT_EQ(Set(machine, u"Value", 4, VariableAttributes::StoredForFirmware), EFI_INVALID_PARAMETER);
    // Runtime access without boot service access is not a valid combination.
    EXPECT_EQ(Set(machine, u"Value", 4, VariableAttributes::RuntimeAccess | VariableAttributes::NonVolatile),
              EFI_INVALID_PARAMETER);
    // An append adds to the value: 4 bytes and 2 more give the 6 checked below. AppendWrite does
    // not count as a change of attributes.
    EXPECT_EQ(Set(machine, u"Value", 2, Stored | VariableAttributes::AppendWrite), EFI_SUCCESS);
    EXPECT_EQ(machine.Nvram().Read(u"Value", Vendor)->size(), 6u);
    // Writing no data deletes the variable, so the same call a second time finds nothing to
    // delete.
    EXPECT_EQ(Set(machine, u"Value", 0), EFI_SUCCESS);
    EXPECT_FALSE(machine.Nvram().Read(u"Value", Vendor));
    EXPECT_EQ(Set(machine, u"Value", 0), EFI_NOT_FOUND);
}

TEST(Nvram, ProtectedVariablesAndInjectedFailuresChangeNothing)
{
    Machine machine;
    machine.Attach();
    const auto codes = machine.Nvram().Read(u"PlatformLangCodes");
    // Without this check, two failed reads would compare equal below and the test would pass with
    // no variable there at all.
    ASSERT_TRUE(codes);
    EfiRuntimeServices& rt = *machine.SystemTable().runtimeServices;
    EXPECT_EQ(rt.SetVariable(u"PlatformLangCodes", &GlobalVariableGuid, VariableAttributes::ThisBootForAll, 3, "xx"),
              EFI_WRITE_PROTECTED);
    EXPECT_EQ(machine.Nvram().Read(u"PlatformLangCodes"), codes);

    // One write fails with the given status and the injection is then used up, so the second Set
    // of the same variable succeeds.
    machine.Nvram().FailWrites(EFI_DEVICE_ERROR, 1);
    EXPECT_EQ(Set(machine, u"Value", 4), EFI_DEVICE_ERROR);
    EXPECT_FALSE(machine.Nvram().Read(u"Value", Vendor));
    EXPECT_EQ(Set(machine, u"Value", 4), EFI_SUCCESS);
}

TEST(Nvram, NonVolatileVariablesOutliveTheBootAndVolatileOnesDoNot)
{
    Machine machine;
    machine.Attach();
    ASSERT_EQ(Set(machine, u"Kept", 4), EFI_SUCCESS);
    ASSERT_EQ(Set(machine, u"ThisBoot", 4, VariableAttributes::ThisBootForAll), EFI_SUCCESS);
    // Attaching the same Machine again begins a new boot over the same variable store.
    machine.Attach();
    EXPECT_TRUE(machine.Nvram().Read(u"Kept", Vendor));
    EXPECT_FALSE(machine.Nvram().Read(u"ThisBoot", Vendor));
    EXPECT_TRUE(machine.Nvram().Read(u"PlatformLangCodes")) << "the firmware publishes its own again";
}

TEST(Nvram, GetNextVariableNameWalksEveryVariableOnce)
{
    Machine machine;
    machine.Attach();
    ASSERT_EQ(Set(machine, u"First", 1), EFI_SUCCESS);
    ASSERT_EQ(Set(machine, u"Second", 1), EFI_SUCCESS);
    EfiRuntimeServices& rt = *machine.SystemTable().runtimeServices;

    std::vector<std::u16string> names;
    // A name holding just the terminator asks for the first variable. After that, name and vendor
    // carry the position from call to call, so neither may be reset inside the loop.
    std::vector<char16_t> name(1, u'\0');
    Guid vendor{};
    for (;;) {
        usize size = name.size() * sizeof(char16_t);
        EFI_STATUS status = rt.GetNextVariableName(&size, name.data(), &vendor);
        if (status == EFI_BUFFER_TOO_SMALL) {
            // The size comes back in bytes: u"Second" needs 14, which is 7 characters with the
            // terminator. resize keeps the characters already there, so the retry still continues
            // from the previous name.
            name.resize(size / sizeof(char16_t));
            status = rt.GetNextVariableName(&size, name.data(), &vendor);
        }
        if (status == EFI_NOT_FOUND)
            break;
        ASSERT_EQ(status, EFI_SUCCESS);
        // The walk also returns the firmware's own variables, such as PlatformLangCodes, which
        // would upset the exact comparison below.
        if (vendor == Vendor)
            names.emplace_back(name.data());
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"First", u"Second"}));

    usize size = 4;
    // Four bytes hold just these two characters, so there is no terminator within the given size
    // and the name must be refused.
    char16_t unterminated[2] = {u'F', u'i'};
    EXPECT_EQ(rt.GetNextVariableName(&size, unterminated, &vendor), EFI_INVALID_PARAMETER);
}

}  // namespace
