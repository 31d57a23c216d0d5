#include <cstring>
#include <gtest/gtest.h>
#include <string_view>

#include "board/services/BoardInfo.h"
#include "core/support/Protocols.h"
#include "platform/BoardInfo.h"
#include "tests/firmware/Machine.h"

namespace {

TEST(BoardInfo, DescribesTheBoardAndItsFirmwareAsAPeerReadsIt)
{
    Machine machine({.display = false});
    machine.Attach();
    ASSERT_EQ(InstallBoardInfo(), EFI_SUCCESS);
    ASSERT_EQ(InstallBoardInfo(), EFI_SUCCESS) << "a second call publishes nothing more";
    ASSERT_EQ(LocateHandles(BoardInfoProtocol::Id)->size(), 1u);

    // Read by byte offset, as the record's readers do.
    const auto* record = static_cast<const u8*>(*LocateInterface(BoardInfoProtocol::Id));
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(record + 11)), "Torvex TX-1 Reference");
    EXPECT_EQ(record[43], 'P');
    EXPECT_EQ(record[44], 1);
    EXPECT_EQ(record[45], 20);
    const char* versionText = nullptr;
    std::memcpy(&versionText, record + 80, sizeof(versionText));
    EXPECT_EQ(std::string_view(versionText), "P1.20");
    EXPECT_EQ(FirmwareVersionNumber(*reinterpret_cast<const BoardInfoProtocol*>(record)), 0x011400u);
}

}  // namespace
