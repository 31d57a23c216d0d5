/*
 * Checks the name built from a drive's identify words: a bus prefix chosen by word 76, then the
 * model.
 */
#include <gtest/gtest.h>
#include <string>

#include "post/AtaDeviceName.h"

namespace {

std::vector<u16> Identify(std::string_view model, u16 sataCapabilities)
{
    std::vector<u16> words(256, 0x4141);  // Words past the model must not show.
    const std::string padded = std::string(model) + std::string(40 - model.size(), ' ');
    // The first character of each pair goes into the high byte, so "Ho" becomes 0x486F in word 27.
    for (usize i = 0; i < 20; ++i)
        words[27 + i] = static_cast<u16>(static_cast<u8>(padded[2 * i]) << 8 | static_cast<u8>(padded[2 * i + 1]));
    words[76] = sataCapabilities;
    return words;
}

TEST(AtaDeviceName, TheBusKindAndTheModelInReadingOrder)
{
    struct Case {
        u16 word76;
        std::u16string_view prefix;
    };
    // Both 0x0000 and 0xFFFF mean that the drive reports no SATA capabilities, hence the PATA
    // prefix.
    for (const Case test :
         {Case{0x0006, u"SATA: "}, Case{0x0002, u"SATA: "}, Case{0xFFFF, u"PATA: "}, Case{0x0000, u"PATA: "}}) {
        const String name = FormatAtaDeviceName(Identify("Hosted Disk 42", test.word76));
        EXPECT_EQ(name, String(test.prefix) + u"Hosted Disk 42" + String(26, u' ')) << std::hex << test.word76;
        EXPECT_LE(name.size(), 50u);
    }
    EXPECT_EQ(FormatAtaDeviceName({}), u"");
}

}  // namespace
