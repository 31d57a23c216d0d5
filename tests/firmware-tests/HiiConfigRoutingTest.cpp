#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/firmware/DevicePaths.h"
#include "tests/firmware/Machine.h"
#include "uefi/HiiConfigAccess.h"
#include "uefi/HiiConfigRouting.h"
#include "uefi/HiiDatabase.h"

namespace {

// GUID 01020304-0506-0708-090A-0B0C0D0E0F10, in the byte order of its structure.
constexpr Guid Storage = "01020304-0506-0708-090A-0B0C0D0E0F10"_guid;
const std::u16string Header = u"GUID=0403020106050807090a0b0c0d0e0f10&NAME=0053&PATH=7fff0400";

struct Routing {
    Machine machine;
    EfiHiiConfigRoutingProtocol* routing = nullptr;
    EfiBootServices* bs = nullptr;

    Routing()
    {
        machine.Attach();
        bs = machine.SystemTable().bootServices;
        bs->LocateProtocol(&EfiHiiConfigRoutingProtocol::Id, nullptr, reinterpret_cast<void**>(&routing));
    }

    std::u16string Take(char16_t* text)
    {
        std::u16string copy(text);
        bs->FreePool(text);
        return copy;
    }
};

TEST(HiiConfigRouting, BlocksAndConfigurationsConvertBothWays)
{
    Routing r;
    const u8 block[] = {0x11, 0x22, 0x33, 0x44, 0x55};
    const std::u16string request = Header + u"&OFFSET=1&WIDTH=2&OFFSET=0004&WIDTH=1";
    char16_t* config = nullptr;
    const char16_t* progress = nullptr;
    ASSERT_EQ(r.routing->BlockToConfig(r.routing, request.c_str(), block, sizeof(block), &config, &progress),
              EFI_SUCCESS);
    const std::u16string response = r.Take(config);
    EXPECT_EQ(response, Header + u"&OFFSET=1&WIDTH=2&VALUE=3322&OFFSET=0004&WIDTH=1&VALUE=55");
    EXPECT_EQ(*progress, u'\0');

    u8 copy[5] = {};
    usize size = sizeof(copy);
    ASSERT_EQ(r.routing->ConfigToBlock(r.routing, response.c_str(), copy, &size, &progress), EFI_SUCCESS);
    EXPECT_EQ(std::vector<u8>(copy, copy + 5), (std::vector<u8>{0, 0x22, 0x33, 0, 0x55}));

    size = 3;
    EXPECT_EQ(r.routing->ConfigToBlock(r.routing, response.c_str(), copy, &size, &progress), EFI_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, 5u);
}

TEST(HiiConfigRouting, ErrorsPointAtTheElementThatFailed)
{
    Routing r;
    const u8 block[4] = {};
    const std::u16string request = Header + u"&OFFSET=0&WIDTH=2&OFFSET=3&WIDTH=2";
    char16_t* config = nullptr;
    const char16_t* progress = nullptr;
    EXPECT_EQ(r.routing->BlockToConfig(r.routing, request.c_str(), block, sizeof(block), &config, &progress),
              EFI_DEVICE_ERROR);
    EXPECT_EQ(std::u16string(progress), u"OFFSET=3&WIDTH=2");

    const std::u16string bad = Header + u"&OFFSET=0&WIDTH=2&VALUE=zz";
    u8 out[4];
    usize size = sizeof(out);
    EXPECT_EQ(r.routing->ConfigToBlock(r.routing, bad.c_str(), out, &size, &progress), EFI_INVALID_PARAMETER);
    EXPECT_EQ(r.routing->BlockToConfig(r.routing, u"OFFSET=0&WIDTH=1", block, 4, &config, &progress),
              EFI_INVALID_PARAMETER)
        << "a request needs its header";
}

TEST(HiiConfigRouting, GetAltConfigPicksTheAlternativeAsked)
{
    Routing r;
    const std::u16string response = Header + u"&OFFSET=0&WIDTH=1&VALUE=01&" + Header +
                                    u"&ALTCFG=0000&OFFSET=0&WIDTH=1&VALUE=07&" + Header +
                                    u"&ALTCFG=0001&OFFSET=0&WIDTH=1&VALUE=09";
    char16_t* alternative = nullptr;
    ASSERT_EQ(r.routing->GetAltConfig(r.routing, response.c_str(), &Storage, u"S", nullptr, u"0001", &alternative),
              EFI_SUCCESS);
    EXPECT_EQ(r.Take(alternative), Header + u"&OFFSET=0&WIDTH=1&VALUE=09");
    ASSERT_EQ(r.routing->GetAltConfig(r.routing, response.c_str(), &Storage, u"S", nullptr, nullptr, &alternative),
              EFI_SUCCESS);
    EXPECT_EQ(r.Take(alternative), Header + u"&OFFSET=0&WIDTH=1&VALUE=01");
    EXPECT_EQ(r.routing->GetAltConfig(r.routing, response.c_str(), &Storage, u"S", nullptr, u"0002", &alternative),
              EFI_NOT_FOUND);
}

// A driver's storage of four bytes, behind its Config Access protocol.
struct Storage4 {
    EfiHiiConfigAccessProtocol access;
    EfiHiiConfigRoutingProtocol* routing;
    u8 bytes[4] = {1, 2, 3, 4};
};

EFI_STATUS EFIAPI Extract(const EfiHiiConfigAccessProtocol* self, const char16_t* request, const char16_t** progress,
                          char16_t** results)
{
    auto* storage = const_cast<Storage4*>(reinterpret_cast<const Storage4*>(self));
    return storage->routing->BlockToConfig(storage->routing, request, storage->bytes, 4, results, progress);
}

EFI_STATUS EFIAPI Route(const EfiHiiConfigAccessProtocol* self, const char16_t* configuration,
                        const char16_t** progress)
{
    auto* storage = const_cast<Storage4*>(reinterpret_cast<const Storage4*>(self));
    usize size = 4;
    return storage->routing->ConfigToBlock(storage->routing, configuration, storage->bytes, &size, progress);
}

TEST(HiiConfigRouting, ExtractAndRouteReachTheDriverOfTheDevicePath)
{
    Routing r;
    Storage4 storage{{Extract, Route, nullptr}, r.routing};
    const auto path = hosted::PathBuilder().Add(PciNode{.function = 1, .device = 3}).Build();
    EfiHandle driver = nullptr;
    r.bs->InstallMultipleProtocolInterfaces(&driver, &EfiDevicePath::Id, path.data(), &EfiHiiConfigAccessProtocol::Id,
                                            &storage.access, nullptr);
    // An empty package list of the driver's: the database adds the device path package.
    const std::vector<u8> list = {0x99, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 24, 0, 0, 0, 4, 0, 0, 0xDF};
    EfiHiiDatabaseProtocol* database = nullptr;
    r.bs->LocateProtocol(&EfiHiiDatabaseProtocol::Id, nullptr, reinterpret_cast<void**>(&database));
    HiiHandle handle = nullptr;
    ASSERT_EQ(database->NewPackageList(database, reinterpret_cast<const EfiHiiPackageListHeader*>(list.data()), driver,
                                       &handle),
              EFI_SUCCESS);

    const std::u16string header =
        u"GUID=0403020106050807090a0b0c0d0e0f10&NAME=0053&PATH=" + hosted::HexOfBytes(path.data(), path.size());
    const std::u16string request = header + u"&OFFSET=2&WIDTH=2";
    const char16_t* progress = nullptr;
    char16_t* results = nullptr;
    ASSERT_EQ(r.routing->ExtractConfig(r.routing, request.c_str(), &progress, &results), EFI_SUCCESS);
    EXPECT_EQ(r.Take(results), header + u"&OFFSET=2&WIDTH=2&VALUE=0403");

    const std::u16string change = header + u"&OFFSET=0&WIDTH=1&VALUE=aa";
    ASSERT_EQ(r.routing->RouteConfig(r.routing, change.c_str(), &progress), EFI_SUCCESS);
    EXPECT_EQ(storage.bytes[0], 0xAA);

    const std::u16string elsewhere = Header + u"&OFFSET=0&WIDTH=1";
    EXPECT_EQ(r.routing->ExtractConfig(r.routing, elsewhere.c_str(), &progress, &results), EFI_NOT_FOUND);
    database->RemovePackageList(database, handle);
}

}  // namespace
