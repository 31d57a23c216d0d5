#include <gtest/gtest.h>

#include "core/support/Protocols.h"
#include "core/support/StatusCodes.h"
#include "tests/firmware/Machine.h"

namespace {

struct Greeter {
    static constexpr Guid Id = "5E0A9C1B-3D7F-4B26-8A4C-1F9E2D7B6C30"_guid;
    u32 value;
};

TEST(Protocols, InstallFindAndRemoveAnInterface)
{
    Machine machine;
    machine.Attach();
    EXPECT_EQ(StatusOf(LocateProtocol<Greeter>()), EFI_NOT_FOUND);
    EXPECT_TRUE(HandlesWith<Greeter>().empty());

    const Greeter first{1};
    const Greeter second{2};
    const auto handle = InstallProtocol(first);
    ASSERT_TRUE(handle);
    EXPECT_EQ(InstallProtocolOnce(second), EFI_SUCCESS);
    ASSERT_EQ(HandlesWith<Greeter>().size(), 1u);
    EXPECT_EQ(HandlesWith<Greeter>()[0], *handle);
    EXPECT_EQ(FindProtocol<Greeter>(*handle), &first);
    EXPECT_EQ((*LocateProtocol<Greeter>())->value, 1u);

    EXPECT_EQ(UninstallProtocol(*handle, first), EFI_SUCCESS);
    EXPECT_EQ(FindProtocol<Greeter>(), nullptr);
    EXPECT_EQ(StatusOf(LocateHandles(Greeter::Id)), EFI_NOT_FOUND);
}

TEST(StatusReports, ReportsReachTheFirmwareAndTheirAbsenceIsTold)
{
    Machine machine;
    machine.Attach();
    EXPECT_EQ(SendStatusCode(StatusCodeKind::Progress, StatusCode::UserSetup), EFI_SUCCESS);
    ASSERT_EQ(machine.StatusCodes().size(), 1u);
    EXPECT_EQ(machine.StatusCodes()[0].type, StatusCodeType::Progress);
    EXPECT_EQ(machine.StatusCodes()[0].value, 0x03050007u);
    EXPECT_EQ(machine.StatusCodes()[0].instance, 0u);

    const EfiHandle service = machine.Protocols().HandlesWith(EfiStatusCodeProtocol::Id).at(0);
    ASSERT_EQ(UninstallInterface(service, EfiStatusCodeProtocol::Id, FindProtocol<EfiStatusCodeProtocol>()),
              EFI_SUCCESS);
    EXPECT_EQ(SendStatusCode(StatusCodeKind::MajorError, StatusCode::BootOptionLoadError), EFI_NOT_FOUND);
    EXPECT_EQ(machine.StatusCodes().size(), 1u);
}

}  // namespace
