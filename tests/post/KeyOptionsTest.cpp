#include <gtest/gtest.h>

#include "board/BootOptions.h"
#include "core/support/Firmware.h"
#include "post/BootOptions.h"
#include "post/KeyOptions.h"
#include "tests/firmware/Machine.h"

namespace {

constexpr u16 ScanF2 = 0x0C;
constexpr u32 OneKey = 1u << 30;
constexpr u32 ShiftKey = 1u << 8;

std::vector<u8> BootOption()
{
    DevicePath path;
    path.AddNode(SataNode{.hbaPort = 0, .multiplierPort = 0xFFFF});
    return BuildLoadOption({1, u"disk", path});
}

std::vector<u8> Key(u32 keyData, u32 crc, u16 option, std::vector<std::pair<u16, u16>> keys)
{
    std::vector<u8> bytes;
    const auto put = [&](u64 value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<u8>(value >> (8 * i)));
    };
    put(keyData, 4);
    put(crc, 4);
    put(option, 2);
    for (const auto& [scan, character] : keys) {
        put(scan, 2);
        put(character, 2);
    }
    return bytes;
}

TEST(KeyOptions, AValidKeyBindsItsOptionWithBothSidesOfItsModifiers)
{
    Machine machine;
    machine.Attach();
    const std::vector<u8> boot = BootOption();
    const u32 crc = Crc32(boot);
    machine.Nvram().Write(u"Boot0001", boot);
    machine.Nvram().Write(u"Key0001", Key(OneKey | ShiftKey, crc, 1, {{ScanF2, 0}}));
    machine.Nvram().Write(u"key00ab", Key(OneKey, crc, 1, {{0, u'x'}}));
    // Left out: a stale CRC, a missing option, several keys, a key count beyond the value, names of the wrong size.
    machine.Nvram().Write(u"Key0002", Key(OneKey, crc + 1, 1, {{ScanF2, 0}}));
    machine.Nvram().Write(u"Key0003", Key(OneKey, crc, 7, {{ScanF2, 0}}));
    machine.Nvram().Write(u"Key0004", Key(2 * OneKey, crc, 1, {{ScanF2, 0}, {0, u'a'}}));
    machine.Nvram().Write(u"Key0005", Key(2 * OneKey, crc, 1, {{ScanF2, 0}}));
    machine.Nvram().Write(u"Key001", Key(OneKey, crc, 1, {{ScanF2, 0}}));
    machine.Nvram().Write(u"Key00011", Key(OneKey, crc, 1, {{ScanF2, 0}}));

    for (int pass = 0; pass < 2; ++pass) {
        LoadKeyOptionHotkeys();
        ASSERT_EQ(KeyOptionHotkeys().size(), 2u);
    }
    const KeyOptionHotkey& shiftF2 =
        KeyOptionHotkeys()[0].scanCode == ScanF2 ? KeyOptionHotkeys()[0] : KeyOptionHotkeys()[1];
    EXPECT_EQ(shiftF2.shiftState, 0x80000003u);
    EXPECT_EQ(shiftF2.bootOption, 1);
    EXPECT_TRUE(MatchKeyShiftState(0x80000002, shiftF2.shiftState));
    EXPECT_FALSE(MatchKeyShiftState(0x8000000A, shiftF2.shiftState));
    const auto support = machine.Nvram().Read(u"BootOptionSupport");
    ASSERT_TRUE(support);
    EXPECT_EQ((*support)[0] & 1, 1);

    // The collection of the boot options reads the keys too.
    ASSERT_EQ(CollectLoadOptions(), EFI_SUCCESS);
    EXPECT_EQ(KeyOptionHotkeys().size(), 2u);
    KeyOptionHotkeys().clear();
    BootOptionList().Options().clear();
}

TEST(KeyOptions, ShiftStatesMatchBySidesAndIgnoreTheValidBit)
{
    struct Case {
        u32 actual;
        u32 pattern;
        bool matches;
    };
    const Case cases[] = {
        {0x80000001, 0x00000001, true}, {0x80000005, 0x80000003, false}, {0x80000010, 0x80000030, true},
        {0x80000011, 0x80000033, true}, {0x80000001, 0x80000033, false}, {0x80000100, 0x80000000, false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(MatchKeyShiftState(test.actual, test.pattern), test.matches) << std::hex << test.actual;
}

}  // namespace
