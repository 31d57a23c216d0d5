/*
 * Calls the form browser's callback as a configuration driver would, to read and change the
 * browser's working copy of that driver's variable. The fixture ties a simulated driver to one
 * variable record, loads the variable cache and installs the browser protocol. Values travel as
 * text that gives offset, width and hexadecimal value. Flags shared through DriverCalls decide
 * whether the callback answers, so the tests raise one for as long as they act as the driver.
 */
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "core/forms/CallbackContext.h"
#include "core/setup/FormBrowser.h"
#include "core/support/Protocols.h"
#include "tests/forms/ConfigDriver.h"
#include "tests/variables/SetupVariables.h"

namespace {

using namespace testing_variables;

constexpr u32 Routed = 17;  // A variable of a driver's, reached through routing.
constexpr Guid DriverGuid = "0D6A4E3B-1F2C-4B8E-9A7D-5C3E2B1A0F9E"_guid;

std::vector<VariableSpec> Variables()
{
    auto variables = BoardVariables();
    variables[Routed] = {.name = u"NicConfig", .guid = DriverGuid, .size = 8};
    return variables;
}

// The browser's copy of a driver's eight-byte variable, while that driver is being called.
struct Browser : ::testing::Test {
    Machine machine;
    std::unique_ptr<SetupVariables> variables;
    std::unique_ptr<ConfigDriver> driver;
    EfiHandle browserHandle = nullptr;

    Browser()
    {
        machine.Attach();
        variables = std::make_unique<SetupVariables>(Variables());
        driver = std::make_unique<ConfigDriver>(machine, std::vector<u8>{1, 2, 3, 4, 5, 6, 7, 8});
        // Set before Build, so that the cache finds the variable tied to its driver when it loads
        // the values.
        VariableRecord(Routed).package = driver->package;
        EXPECT_EQ(VariableCache().Build(), EFI_SUCCESS);
        browserHandle = InstallProtocol(FormBrowser2()).value_or(nullptr);
    }

    ~Browser() override
    {
        // Taken down in the reverse order of the constructor: the protocol, then the driver, then
        // the variables.
        UninstallProtocol(browserHandle, FormBrowser2());
        driver.reset();
        variables.reset();
    }

    // The size counts bytes and goes both ways: the caller gives the room it has, and a buffer
    // that is too small gets back the size needed.
    EFI_STATUS Call(usize& size, char16_t* results, bool retrieve, const Guid* guid = &DriverGuid,
                    const char16_t* name = u"NicConfig")
    {
        return BrowserCallback(&FormBrowser2(), &size, results, retrieve, guid, name);
    }
};

TEST_F(Browser, AnswersOnlyWhileADriverIsBeingCalled)
{
    usize size = 0;
    EXPECT_EQ(Call(size, nullptr, true), EFI_UNSUPPORTED);
    // Lasts to the end of the scope. The same call that was unsupported before it now gets as far
    // as asking for a buffer.
    const DriverCallFlag calling(DriverCalls().driverCallInProgress);
    EXPECT_EQ(Call(size, nullptr, true), EFI_BUFFER_TOO_SMALL);
}

TEST_F(Browser, RetrieveGivesTheWholeVariableWithoutItsHeader)
{
    const DriverCallFlag calling(DriverCalls().driverCallInProgress);
    // The value is written as one number with its highest byte first, so the stored bytes 1 to 8
    // appear in reverse.
    const std::u16string expected = u"OFFSET=0&WIDTH=8&VALUE=0807060504030201";
    usize size = 0;
    ASSERT_EQ(Call(size, nullptr, true), EFI_BUFFER_TOO_SMALL);
    // 39 characters and the terminator, at two bytes each, make 80 bytes.
    EXPECT_EQ(size, (expected.size() + 1) * 2);
    std::u16string results(size / 2, u'\0');
    ASSERT_EQ(Call(size, results.data(), true), EFI_SUCCESS);
    EXPECT_EQ(results.c_str(), expected);

    // Without a GUID, the variable of the driver's own callback.
    const CallbackScope context({.package = driver->package, .variableIndex = Routed});
    ASSERT_EQ(BrowserCallback(&FormBrowser2(), &size, results.data(), true, nullptr, nullptr), EFI_SUCCESS);
    EXPECT_EQ(results.c_str(), expected);
}

TEST_F(Browser, AStoreChangesOnlyTheBytesItNamesAndOnlyInTheWorkingCopy)
{
    const DriverCallFlag calling(DriverCalls().driverCallInProgress);
    // Offset 4 is the fifth byte, and the bytes around it must keep their values.
    std::u16string store = u"OFFSET=4&WIDTH=1&VALUE=AA";
    usize size = (store.size() + 1) * 2;
    ASSERT_EQ(Call(size, store.data(), false), EFI_SUCCESS);
    EXPECT_EQ(ValueOf(Routed), (std::vector<u8>{1, 2, 3, 4, 0xAA, 6, 7, 8}));
    EXPECT_EQ(driver->bytes, (std::vector<u8>{1, 2, 3, 4, 5, 6, 7, 8})) << "the driver's storage waits for a save";

    // Bytes 6 to 9 run past the end of eight. The store is refused as a whole, so even bytes 6 and
    // 7 stay as they were.
    std::u16string outside = u"OFFSET=6&WIDTH=4&VALUE=01020304";
    size = (outside.size() + 1) * 2;
    EXPECT_EQ(Call(size, outside.data(), false), EFI_INVALID_PARAMETER);
    EXPECT_EQ(ValueOf(Routed), (std::vector<u8>{1, 2, 3, 4, 0xAA, 6, 7, 8}));

    // Refuses stores even while a driver call is in progress. It is set back by hand, as no scope
    // object does it here.
    DriverCalls().storeAllowed = false;
    EXPECT_EQ(Call(size, store.data(), false), EFI_UNSUPPORTED);
    DriverCalls().storeAllowed = true;
}

TEST_F(Browser, TheLegacyOrderIsNotWrittenWithoutTheOptionWhoseGroupIsEdited)
{
    machine.Nvram().Write(u"LegacyDevOrder", LegacyOrderVariableGuid, VariableAttributes::StoredForAll,
                          std::vector<u8>{1, 0, 0, 0, 4, 0, 0, 0});
    VariableRecord(Variable::LegacyDevOrder).package = driver->package;
    ASSERT_EQ(VariableCache().Refresh(Variable::LegacyDevOrder), EFI_SUCCESS);
    const DriverCallFlag calling(DriverCalls().driverCallInProgress);
    // Two bytes at offset 6 lie within the eight, so the refusal is not about the range.
    std::u16string store = u"OFFSET=6&WIDTH=2&VALUE=0001";
    usize size = (store.size() + 1) * 2;
    EXPECT_EQ(BrowserCallback(&FormBrowser2(), &size, store.data(), false, &LegacyOrderVariableGuid, u"LegacyDevOrder"),
              EFI_NOT_FOUND);
    EXPECT_EQ(ValueOf(Variable::LegacyDevOrder), (std::vector<u8>{1, 0, 0, 0, 4, 0, 0, 0}));
}

TEST_F(Browser, VariablesAreChosenByGuidAndName)
{
    const DriverCallFlag calling(DriverCalls().driverCallInProgress);
    usize size = 0;
    // Differs from the driver's GUID in its last byte only.
    const Guid other = "0D6A4E3B-1F2C-4B8E-9A7D-5C3E2B1A0F00"_guid;
    EXPECT_EQ(Call(size, nullptr, true, &other), EFI_NOT_FOUND);
    EXPECT_EQ(Call(size, nullptr, true, &DriverGuid, u"Other"), EFI_NOT_FOUND);
    // A GUID without a name finds nothing, unlike leaving out both.
    EXPECT_EQ(Call(size, nullptr, true, &DriverGuid, nullptr), EFI_NOT_FOUND);
    EXPECT_EQ(Call(size, nullptr, true, &BoardGuid, u"Setup"), EFI_NOT_FOUND) << "EFI varstores are not the browser's";
    // A size of 0 without a buffer asks how much room is needed; any room claimed without a
    // buffer, such as these 4 bytes, is an error.
    size = 4;
    EXPECT_EQ(Call(size, nullptr, true), EFI_INVALID_PARAMETER);
}

TEST_F(Browser, ToolsReadWhatTheyWroteThroughTheBrowser)
{
    // A different flag from the one the other tests raise: here no driver call is in progress.
    const DriverCallFlag allowed(DriverCalls().callbackAllowed);
    const std::vector<u8> written = {9, 8, 7, 6, 5, 4, 3, 2};
    ASSERT_EQ(WriteBrowserVariable(written, DriverGuid, u"NicConfig"), EFI_SUCCESS);
    const auto read = ReadBrowserVariable(DriverGuid, u"NicConfig");
    ASSERT_TRUE(read);
    EXPECT_EQ(std::vector<u8>(read->begin(), read->end()), written);
    // The write has reached the working copy itself, and is not merely handed back by the read.
    EXPECT_EQ(ValueOf(Routed), written);
}

}  // namespace
