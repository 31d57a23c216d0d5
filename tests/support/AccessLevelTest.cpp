#include <gtest/gtest.h>

#include "core/support/AccessLevel.h"
#include "tests/firmware/Machine.h"

namespace {

TEST(AccessLevel, ADecidedLevelIsPublishedForTheForms)
{
    const struct {
        AccessLevel level;
        std::optional<std::vector<u8>> published;
    } cases[] = {
        {AccessLevel::Administrator, std::vector<u8>{0}},
        {AccessLevel::User, std::vector<u8>{1}},
        {AccessLevel::Undecided, std::nullopt},
    };
    for (const auto& row : cases) {
        Machine machine;
        machine.Attach();
        SetAccessLevel(AccessLevel::Administrator);
        machine.Nvram().Remove(u"SystemAccess", Nv::SystemAccess.guid);
        SetAccessLevel(row.level);
        EXPECT_EQ(CurrentAccessLevel(), row.level);
        EXPECT_EQ(machine.Nvram().Read(u"SystemAccess", Nv::SystemAccess.guid), row.published)
            << static_cast<int>(row.level);
    }
}

TEST(AccessLevel, SystemAccessIsForTheFirmwareAndThisBootOnly)
{
    Machine machine;
    machine.Attach();
    SetAccessLevel(AccessLevel::User);
    EXPECT_EQ(machine.Nvram().AttributesOf(u"SystemAccess", Nv::SystemAccess.guid),
              VariableAttributes::BootServiceAccess);
}

}  // namespace
