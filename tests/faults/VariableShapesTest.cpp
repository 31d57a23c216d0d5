// Every variable that the driver and the board read, stored in each shape that another driver, an older firmware or
// a damaged store could leave: missing, empty, shorter and longer than it should be, and random bytes. Whatever it
// holds, the machine boots into setup, its pages and the boot menu open, and setup is left by saving.
#include <gtest/gtest.h>

#include "core/support/PostState.h"
#include "tests/faults/FaultRuns.h"
#include "tests/faults/Tour.h"
#include "tests/firmware/Machine.h"
#include "ui/ApplicationObject.h"

namespace {

using namespace hosted::keys;
using namespace std::chrono_literals;

enum class Shape { Missing, Empty, Short, Long, Random };

struct ShapeCase {
    Shape shape;
    const char* name;
};

void PrintTo(const ShapeCase& shape, std::ostream* out)
{
    *out << shape.name;
}

std::string ToString(const Guid& guid)
{
    std::string text;
    for (const u8 byte : BytesOf(guid))
        text += hosted::Hex(byte);
    return text;
}

// The walk of one boot: into setup, over its first tabs on the advanced pages, out by saving.
void BootAndSave(Machine& machine)
{
    machine.EnterSetup();
    if (!Application())
        return;
    machine.Press({F6, Right, Right, Right, Down, Enter, Escape, F10, Enter});
    if (machine.Running())
        machine.Press({Escape, Escape, F10, Enter});
}

// The variables that a boot into setup reads, and what a fresh machine holds after it.
struct Reference {
    Machine machine;
    faults::Store settled;
    std::vector<std::pair<std::u16string, Guid>> reads;

    Reference()
    {
        BootAndSave(machine);
        // The boot after a save reads what the first one stored.
        BootAndSave(machine);
        settled = machine.Nvram().All();
        reads = machine.Nvram().Reads();
    }
};

std::vector<u8> Shaped(Shape shape, const std::optional<std::vector<u8>>& value, faults::Random& random)
{
    const usize size = value ? value->size() : 0;
    switch (shape) {
    case Shape::Missing:
        return {};
    case Shape::Empty:
        return {};
    case Shape::Short:
        return value && size > 1 ? std::vector<u8>(value->begin(), value->begin() + size / 2) : std::vector<u8>{0x5A};
    case Shape::Long: {
        std::vector<u8> bytes = value.value_or(std::vector<u8>{});
        bytes.resize(size * 2 + 4096, 0xA5);
        return bytes;
    }
    case Shape::Random: {
        std::vector<u8> bytes(size ? size : 64);
        for (u8& byte : bytes)
            byte = static_cast<u8>(random.Next());
        return bytes;
    }
    }
    return {};
}

class VariableShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(VariableShapes, EachVariableThatIsReadInThisShapeLeavesSetupAndItsSaveWorking)
{
    Reference reference;
    Machine& machine = reference.machine;
    faults::Random random(0x5AFE);
    ASSERT_GT(reference.reads.size(), 20u);
    std::printf("%zu variables are read\n", reference.reads.size());
    for (const auto& [name, vendor] : reference.reads) {
        const std::string context =
            std::string(GetParam().name) + " " + hosted::Narrow(name) + " of " + ToString(vendor);
        SCOPED_TRACE(context);
        faults::Restore(machine, reference.settled);
        const auto value = machine.Nvram().Read(name, vendor);
        const auto attributes = machine.Nvram().AttributesOf(name, vendor).value_or(VariableAttributes::StoredForAll);
        if (GetParam().shape == Shape::Missing) {
            if (!value)
                continue;
            machine.Nvram().Remove(name, vendor);
        } else {
            machine.Nvram().Remove(name, vendor);
            machine.Nvram().Write(name, vendor, attributes, Shaped(GetParam().shape, value, random));
        }
        BootAndSave(machine);
        // A boot that is still running has setup or a screen open, which the next one cannot boot over here.
        ASSERT_FALSE(machine.Running()) << context << ": setup could not be left by saving";
        EXPECT_TRUE(machine.WasReset()) << context;
        if (::testing::Test::HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, VariableShapes,
                         testing::Values(ShapeCase{Shape::Missing, "missing"}, ShapeCase{Shape::Empty, "empty"},
                                         ShapeCase{Shape::Short, "short"}, ShapeCase{Shape::Long, "long"},
                                         ShapeCase{Shape::Random, "random"}),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

}  // namespace
