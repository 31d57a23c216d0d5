/*
 * Checks the collation protocol that the firmware publishes, through its function pointers:
 * comparing, wildcard matching, FAT names and lower case. Collation looks the protocol up in the
 * boot services, so the Machine must be attached first and must outlive the reference.
 */
#include <gtest/gtest.h>
#include <string>

#include "tests/firmware/Machine.h"
#include "uefi/UnicodeCollation.h"

namespace {

// Uses EXPECT_EQ because the fatal ASSERT_EQ cannot be used in a function that returns a value.
EfiUnicodeCollationProtocol& Collation(Machine& machine)
{
    void* interface = nullptr;
    EXPECT_EQ(machine.SystemTable().bootServices->LocateProtocol(&EfiUnicodeCollationProtocol::Id, nullptr, &interface),
              EFI_SUCCESS);
    return *static_cast<EfiUnicodeCollationProtocol*>(interface);
}

TEST(UnicodeCollation, ComparesAndMatchesWithoutRegardToCase)
{
    Machine machine;
    machine.Attach();
    auto& c = Collation(machine);
    EXPECT_EQ(c.StriColl(&c, u"Boot.EFI", u"bOOT.efi"), 0);
    // Only the sign counts: c sorts before D whatever the case, and a longer string sorts after
    // its own prefix.
    EXPECT_LT(c.StriColl(&c, u"abc", u"ABD"), 0);
    EXPECT_GT(c.StriColl(&c, u"abcd", u"ABC"), 0);

    struct Case {
        const char16_t* string;
        const char16_t* pattern;
        bool matches;
    };
    for (const Case& row : {Case{u"BOOTX64.EFI", u"*.efi", true}, Case{u"BOOTX64.EFI", u"boot??4.*", true},
                            Case{u"BOOTX64.EFI", u"*.txt", false}, Case{u"file7", u"file[0-9]", true},
                            Case{u"fileA", u"file[0-9]", false}, Case{u"", u"*", true}, Case{u"ab", u"a", false}})
        EXPECT_EQ(c.MetaiMatch(&c, row.string, row.pattern), row.matches)
            << std::string(row.string, row.string + std::char_traits<char16_t>::length(row.string));
}

TEST(UnicodeCollation, MakesFatNamesAndSaysWhenACharacterWasReplaced)
{
    Machine machine;
    machine.Attach();
    auto& c = Collation(machine);
    // Room for 11 characters and a terminator. The zero fill ends the string for EXPECT_STREQ.
    char fat[12] = {};
    // Dropping the dot and changing to upper case do not count as replacing a character, so the
    // result is false. Below, the plus sign becomes an underscore and the result is true.
    EXPECT_FALSE(c.StrToFat(&c, u"boot.efi", 11, fat));
    EXPECT_STREQ(fat, "BOOTEFI");
    char other[12] = {};
    EXPECT_TRUE(c.StrToFat(&c, u"a+b", 11, other));
    EXPECT_STREQ(other, "A_B");
    char16_t back[12];
    // Takes at most 3 characters and has to write the terminator itself, since back is not
    // initialised.
    c.FatToStr(&c, 3, "ABCDEF", back);
    EXPECT_EQ(std::u16string(back), u"ABC");
    // A writable array, because StrLwr changes the text in place.
    char16_t text[] = u"MiXeD";
    c.StrLwr(&c, text);
    EXPECT_EQ(std::u16string(text), u"mixed");
}

}  // namespace
