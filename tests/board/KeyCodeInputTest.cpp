#include <gtest/gtest.h>

#include "board/services/KeyCodeInput.h"

namespace {

EfiKeyData Key(ScanCode scanCode, char16_t character, KeyToggleState toggles = KeyToggleState::None)
{
    return {.key = {scanCode, character}, .keyState = {KeyShiftState::Valid, toggles}};
}

struct RawCodeCase {
    ScanCode scanCode;
    char16_t character;
    u8 rawCode;
};

TEST(KeyCodeInput, GivesTheKeyboardsMakeCodeOfEachKeyThatHasOne)
{
    // Set 1 make codes, as the keyboard sends them.
    constexpr RawCodeCase cases[] = {
        {ScanCode::Delete, 0, 0x53}, {ScanCode::F2, 0, 0x3C},       {ScanCode::F11, 0, 0x57},
        {ScanCode::Escape, 0, 0x01}, {ScanCode::Null, u'\r', 0x1C}, {ScanCode::Null, u'a', 0x00},
    };
    for (const RawCodeCase& c : cases) {
        const KeyData key = TranslateKey(Key(c.scanCode, c.character), KeyToggleState::Valid);
        EXPECT_EQ(static_cast<u8>(key.rawCode), c.rawCode)
            << static_cast<int>(c.scanCode) << " " << static_cast<int>(c.character);
        EXPECT_EQ(key.scanCode, c.scanCode);
        EXPECT_EQ(key.character, c.character);
        EXPECT_EQ(key.shiftState, KeyShiftState::Valid);
        EXPECT_FALSE(Has(key.toggleState, KeyToggleState::KeyStateExposed));
    }
}

TEST(KeyCodeInput, ALockKeyAloneBecomesAStateRecordThatNamesIt)
{
    const auto earlier = KeyToggleState::Valid | KeyToggleState::NumLock;
    const KeyData caps = TranslateKey(Key(ScanCode::Null, 0, earlier | KeyToggleState::CapsLock), earlier);
    EXPECT_TRUE(Has(caps.toggleState, KeyToggleState::KeyStateExposed));
    EXPECT_EQ(caps.position, KeyPosition::CapsLock);

    const KeyData numOff = TranslateKey(Key(ScanCode::Null, 0, KeyToggleState::Valid), earlier);
    EXPECT_EQ(numOff.position, KeyPosition::NumLock);

    // A key that changes nothing is still a state record, but of no key in particular.
    const KeyData shift = TranslateKey(Key(ScanCode::Null, 0, earlier), earlier);
    EXPECT_TRUE(Has(shift.toggleState, KeyToggleState::KeyStateExposed));
    EXPECT_EQ(shift.position, KeyPosition::None);
}

}  // namespace
