#include "board/services/BoardInfo.h"

#include "core/support/Protocols.h"
#include "platform/BoardInfo.h"

namespace {

constexpr char ModelName[] = "Torvex TX-1 Reference";
constexpr char VersionText[] = "P1.20";

// Readers keep pointers into it for the whole boot, so it is never written after it is built.
constinit const BoardInfoProtocol boardInfo{
    .revision = 1,
    .boardTag = {'T', 'V', 'X', 'R', 'E', 'F', '0', '1'},
    .modelName = "Torvex TX-1 Reference",
    .versionLetter = 'P',
    .majorVersion = 1,
    .minorVersion = 20,
    .versionSuffix = 0,
    .versionTextFirst = 1,
    .versionTextSecond = 20,
    .versionTextThird = 0,
    .modelNameText = ModelName,
    .versionText = VersionText,
};
static_assert(sizeof(ModelName) <= 32 && sizeof(VersionText) <= 8);

}  // namespace

EFI_STATUS InstallBoardInfo()
{
    return InstallProtocolOnce(boardInfo);
}
