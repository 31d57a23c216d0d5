/*
 * Checks the text form in which a variable's bytes travel to and from HII drivers, first on
 * literal strings and then on whole trips through a driver. For the trips a ConfigDriver is set up
 * on the fixture's machine, and VariableOf makes a record that points at the driver's package
 * list. The driver keeps the requests and configurations it receives, so a test can compare the
 * text that was sent as well as the bytes that came out. The machine has to be attached before the
 * HII protocols are located.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/forms/CallbackContext.h"
#include "core/support/HiiStrings.h"
#include "core/variables/ConfigRouting.h"
#include "tests/forms/ConfigDriver.h"

namespace {

constexpr Guid SetupGuid = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;

// Copies into a vector, which can be compared with a literal list and printed when a check fails.
std::vector<u8> Bytes(const Buffer& buffer)
{
    return {buffer.begin(), buffer.end()};
}

SetupVariableRecord VariableOf(const ConfigDriver& driver, StringView name, u16 size,
                               VariableFlags flags = VariableFlags::None)
{
    SetupVariableRecord variable{.guid = SetupGuid, .flags = flags, .package = driver.package, .size = size};
    StoreText(variable.name, name);
    return variable;
}

struct ConfigRouting : ::testing::Test {
    Machine machine;

    // Each test gets a new fixture and so a new machine, which is why the protocols are located
    // again here and not once for the whole program.
    ConfigRouting()
    {
        machine.Attach();
        LocateHiiProtocols();
    }
};

TEST_F(ConfigRouting, HeaderNamesTheGuidInMemoryOrderAndTheNameByItsCharacters)
{
    // A device path of nothing but its end node: type 0x7F, subtype 0xFF and the length 4, low
    // byte first.
    const u8 path[] = {0x7F, 0xFF, 0x04, 0x00};
    // The first three GUID fields lie in memory low byte first, so EC87D643 is written as
    // 43d687ec. The name takes four digits a character: S is 0053.
    EXPECT_EQ(BuildConfigHeader(SetupGuid, u"Setup", path),
              u"GUID=43d687eca4ebb54ba1e53f3e36b20da9&NAME=00530065007400750070&PATH=7fff0400");
    // Both numbers are hexadecimal without a prefix, so 0x10 is written as 10 and not as 16.
    EXPECT_EQ(OffsetWidthElement(0x10, 2), u"&OFFSET=10&WIDTH=2");
}

TEST_F(ConfigRouting, ResponsesNeedTheirElementsInOrder)
{
    // With nameValue false, OFFSET, WIDTH and VALUE have to follow the header; with true, a named
    // value after it is enough. The refused block responses lack WIDTH, have PATH before NAME, or
    // have NAME before GUID; the refused name/value response lacks PATH.
    const struct {
        std::u16string_view response;
        bool nameValue;
        EFI_STATUS status;
    } cases[] = {
        {u"GUID=00&NAME=00&PATH=00&OFFSET=0&WIDTH=2&VALUE=0201", false, EFI_SUCCESS},
        {u"GUID=00&NAME=00&PATH=00&OFFSET=0&VALUE=0201", false, EFI_NOT_FOUND},
        {u"GUID=00&PATH=00&NAME=00&OFFSET=0&WIDTH=2&VALUE=0201", false, EFI_NOT_FOUND},
        {u"NAME=00&GUID=00&PATH=00&OFFSET=0&WIDTH=2&VALUE=0201", false, EFI_NOT_FOUND},
        {u"GUID=00&NAME=00&PATH=00&Speed=0A", true, EFI_SUCCESS},
        {u"GUID=00&NAME=00&Speed=0A", true, EFI_NOT_FOUND},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidateConfigResp(c.response, c.nameValue), c.status)
            << std::string(c.response.begin(), c.response.end());
}

TEST_F(ConfigRouting, ValuesDecodeWithTheirLastDigitsAsByteZero)
{
    // The digits form one number with its high byte first: 0201 is 0x0201, whose low byte 01
    // becomes byte 0.
    auto value = DecodeConfigValue(u"GUID=00&NAME=00&PATH=00&OFFSET=0&WIDTH=2&VALUE=0201", 2);
    ASSERT_TRUE(value);
    EXPECT_EQ(Bytes(*value), (std::vector<u8>{1, 2}));
    // A name that appears in the header, or inside a longer name, is not the element.
    value = DecodeNameValue(u"GUID=00&NAME=0053&PATH=53&SpeedMax=FF&Speed=0A&", u"Speed", 1);
    ASSERT_TRUE(value);
    EXPECT_EQ(Bytes(*value), (std::vector<u8>{0x0A}));
    // This value is text and is read from the left in groups of four digits: 0041 gives 'A', 0 and
    // 0042 gives 'B', 0. The rest of the ten bytes is zero. Taken as one number, the value would
    // have put its last digits, 00, in byte 0.
    value = DecodeNameValue(u"GUID=00&NAME=00&PATH=00&Label=0041004200", u"Label", 10);
    ASSERT_TRUE(value);
    EXPECT_EQ(Bytes(*value), (std::vector<u8>{'A', 0, 'B', 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(StatusOf(DecodeNameValue(u"GUID=00&NAME=00&PATH=00&SpeedMax=FF", u"Speed", 1)), EFI_NOT_FOUND);
}

TEST_F(ConfigRouting, RemovingValuesMakesARequestOfAResponse)
{
    // A value ends at the next ampersand or at the end of the text, so both the middle and the
    // last one are covered.
    EXPECT_EQ(RemoveValueElements(u"A&OFFSET=0&WIDTH=2&VALUE=0201&OFFSET=2&WIDTH=1&VALUE=05"),
              u"A&OFFSET=0&WIDTH=2&OFFSET=2&WIDTH=1");
    EXPECT_EQ(RemoveValueElements(u""), u"");
}

TEST_F(ConfigRouting, BlocksChangeOnlyTheBytesTheyName)
{
    std::vector<u8> block = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(ApplyConfigBlocks(u"GUID=00&NAME=00&PATH=00&OFFSET=4&WIDTH=1&VALUE=AA", block), EFI_SUCCESS);
    EXPECT_EQ(block, (std::vector<u8>{1, 2, 3, 4, 0xAA, 6}));
    // Two blocks in one configuration: 0B0A puts 0x0A at offset 0 and 0x0B at offset 1, and the
    // single digit C counts as 0x0C.
    EXPECT_EQ(ApplyConfigBlocks(u"GUID=00&NAME=00&PATH=00&OFFSET=0&WIDTH=2&VALUE=0B0A&OFFSET=5&WIDTH=1&VALUE=C", block),
              EFI_SUCCESS);
    EXPECT_EQ(block, (std::vector<u8>{0x0A, 0x0B, 3, 4, 0xAA, 0x0C}));

    // A bad block anywhere leaves every byte as it was.
    const std::u16string_view refused[] = {
        u"GUID=00&NAME=00&PATH=00&OFFSET=0&WIDTH=1&VALUE=FF&OFFSET=5&WIDTH=2&VALUE=0102",
        u"GUID=00&NAME=00&PATH=00&OFFSET=0&WIDTH=1&VALUE=FF&OFFSET=7&WIDTH=0&VALUE=",
        u"GUID=00&NAME=00&PATH=00&OFFSET=0&WIDTH=1&VALUE=1FF",
        u"GUID=00&NAME=00&PATH=00&OFFSET=0&WIDTH=1&VALUE=zz",
        u"GUID=00&NAME=00&PATH=00&OFFSET=0&VALUE=01",
        u"GUID=00&NAME=00&PATH=00&OFFSET=FFFFFFFFFFFFFFFF&WIDTH=2&VALUE=01",
    };
    // In turn: a block that ends at 7 in a block of 6 bytes, an empty one that starts past the
    // end, a value too large for its width, digits that are not hexadecimal, a missing WIDTH, and
    // an offset that wraps to 1 in 64 bits when the width is added. The first two begin with a
    // good block, so writing before everything is checked would leave 0xFF in byte 0.
    for (const auto configuration : refused)
        EXPECT_EQ(ApplyConfigBlocks(configuration, block), EFI_INVALID_PARAMETER);
    EXPECT_EQ(block, (std::vector<u8>{0x0A, 0x0B, 3, 4, 0xAA, 0x0C}));
    // A header without blocks is well formed but names nothing to change, hence a status of its
    // own.
    EXPECT_EQ(ApplyConfigBlocks(u"GUID=00&NAME=00&PATH=00", block), EFI_NOT_FOUND);
}

TEST_F(ConfigRouting, ReadsAndWritesADriversVariableThroughRouting)
{
    ConfigDriver driver(machine, std::vector<u8>(0x20));
    driver.bytes[0x10] = 0x34;
    driver.bytes[0x11] = 0x12;
    const auto variable = VariableOf(driver, u"Setup", 0x20);
    const std::u16string header =
        u"GUID=43d687eca4ebb54ba1e53f3e36b20da9&NAME=00530065007400750070&PATH=" + driver.PathHex();

    const auto read = ExtractVariableConfig(variable, 0x10, 2);
    ASSERT_TRUE(read);
    EXPECT_EQ(Bytes(*read), (std::vector<u8>{0x34, 0x12}));
    ASSERT_EQ(driver.requests.size(), 1u);
    // The request names just the two bytes asked for, not the whole variable.
    EXPECT_EQ(driver.requests[0], header + u"&OFFSET=10&WIDTH=2");

    const u8 value[] = {1, 2};
    EXPECT_EQ(RouteVariableConfig(variable, value), EFI_SUCCESS);
    ASSERT_EQ(driver.configurations.size(), 1u);
    // The width follows the two bytes passed in, not the variable's size of 0x20, and the digits
    // have byte 1 first.
    EXPECT_EQ(driver.configurations[0], header + u"&OFFSET=0&WIDTH=2&VALUE=0201");
    EXPECT_EQ(driver.bytes[0], 1);
    EXPECT_EQ(driver.bytes[1], 2);
}

TEST_F(ConfigRouting, AsksANameValueStoreOfItsDriverDirectly)
{
    ConfigDriver driver(machine, {});
    bool calling = false;
    CallbackTarget during;
    // The driver notes what the caller has set up while the call runs, so that the checks below
    // can tell that the flag and the callback target were there during the call and gone after it.
    driver.extract = [&](const std::u16string& request, char16_t** results) {
        calling = DriverCalls().driverCallInProgress;
        during = CurrentCallbackContext().Current();
        // The request ends in &Speed, so the answer ends in &Speed=1F4&: an odd number of digits
        // and a trailing ampersand, which decode to F4 01.
        const std::u16string answer = request + u"=1F4&";
        *results = static_cast<char16_t*>(AllocPool((answer.size() + 1) * 2));
        // The count includes the terminating zero, by which the caller finds the end of the pool
        // string.
        std::copy(answer.c_str(), answer.c_str() + answer.size() + 1, *results);
        return EFI_SUCCESS;
    };
    const auto variable = VariableOf(driver, u"Speed", 2, VariableFlags::NameValueVarstore);
    const auto read = ExtractVariableConfig(variable, 0, 2);
    ASSERT_TRUE(read);
    EXPECT_EQ(Bytes(*read), (std::vector<u8>{0xF4, 0x01}));
    // A name/value request ends in the plain name, without OFFSET and WIDTH.
    EXPECT_TRUE(driver.requests[0].ends_with(u"&PATH=" + driver.PathHex() + u"&Speed"));
    EXPECT_TRUE(calling);
    EXPECT_EQ(during.package, driver.package);
    EXPECT_FALSE(DriverCalls().driverCallInProgress);
    EXPECT_EQ(CurrentCallbackContext().Depth(), 0u);

    const u8 value[] = {0x10, 0x00};
    RouteVariableConfig(variable, value);
    ASSERT_EQ(driver.configurations.size(), 1u);
    // Two bytes are written as four digits, high byte first, with the leading zeros kept: 10 00
    // becomes 0010.
    EXPECT_TRUE(driver.configurations[0].ends_with(u"&Speed=0010&"));
}

TEST_F(ConfigRouting, AnAnswerWithoutTheValueIsNoValue)
{
    ConfigDriver driver(machine, {});
    const auto variable = VariableOf(driver, u"Setup", 2);
    // Success with no result text has to be caught before the text is read.
    driver.extract = [](const std::u16string&, char16_t** results) {
        *results = nullptr;
        return EFI_SUCCESS;
    };
    EXPECT_EQ(StatusOf(ExtractVariableConfig(variable, 0, 2)), EFI_NOT_FOUND);
    driver.extract = [](const std::u16string& request, char16_t** results) {
        // Cuts the request off before WIDTH, so the answer has an offset and a value but not the
        // element between them.
        const std::u16string answer = request.substr(0, request.find(u"&WIDTH=")) + u"&VALUE=0102";
        *results = static_cast<char16_t*>(AllocPool((answer.size() + 1) * 2));
        std::copy(answer.c_str(), answer.c_str() + answer.size() + 1, *results);
        return EFI_SUCCESS;
    };
    EXPECT_EQ(StatusOf(ExtractVariableConfig(variable, 0, 2)), EFI_NOT_FOUND);
    // A driver's own error comes back unchanged and is not turned into EFI_NOT_FOUND.
    driver.extract = [](const std::u16string&, char16_t**) { return EFI_DEVICE_ERROR; };
    EXPECT_EQ(StatusOf(ExtractVariableConfig(variable, 0, 2)), EFI_DEVICE_ERROR);
}

// Nothing owns a package list that was published without a driver's handle, so none of its variables can be reached.
TEST_F(ConfigRouting, APackageListWithoutADriverHasNoConfiguration)
{
    EfiHiiDatabaseProtocol* database = nullptr;
    machine.SystemTable().bootServices->LocateProtocol(&EfiHiiDatabaseProtocol::Id, nullptr,
                                                       reinterpret_cast<void**>(&database));
    // The smallest package list: 16 bytes of GUID, the total length 24, then an end package of
    // length 4 and type 0xDF.
    const std::vector<u8> empty{0x98, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 24, 0, 0, 0, 4, 0, 0, 0xDF};
    HiiHandle package = nullptr;
    ASSERT_EQ(database->NewPackageList(database, reinterpret_cast<const EfiHiiPackageListHeader*>(empty.data()),
                                       nullptr, &package),
              EFI_SUCCESS);
    for (const VariableFlags kind : {VariableFlags::None, VariableFlags::NameValueVarstore}) {
        SetupVariableRecord variable{.guid = SetupGuid, .flags = kind, .package = package, .size = 2};
        StoreText(variable.name, u"Speed");
        EXPECT_EQ(StatusOf(GetVariableConfigHeader(variable)), EFI_NOT_FOUND);
        EXPECT_EQ(StatusOf(ExtractVariableConfig(variable, 0, 2)), EFI_NOT_FOUND);
        EXPECT_EQ(RouteVariableConfig(variable, std::vector<u8>{1, 2}), EFI_NOT_FOUND);
    }
    database->RemovePackageList(database, package);
}

}  // namespace
