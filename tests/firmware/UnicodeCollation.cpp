/*
 * Compares, matches and converts names without regard to case by folding Latin-1 letters;
 * characters past U+00FF stand as they are. Two protocol tables share the same functions and
 * differ in the language code they carry. No state is kept between calls: the functions read and
 * write through the caller's pointers. Strings end at their zero character, while the FAT side of
 * a conversion is bounded by a count.
 */
#include "tests/firmware/UnicodeCollation.h"

#include <string_view>

namespace hosted {

namespace {

// Latin-1 has its upper and lower case 0x20 apart, but for the multiplication and division signs.
char16_t ToUpper(char16_t c)
{
    // 0xFF is left out: 0x20 below it lies 0xDF, the sharp s, which is not its capital.
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char16_t>(c - 0x20);
    return c;
}

char16_t ToLower(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 0x20);
    return c;
}

bool IsFatCharacter(char16_t c)
{
    constexpr std::u16string_view others = u"$%'-_@~`!(){}^#&";
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           others.find(c) != std::u16string_view::npos;
}

i64 EFIAPI StriColl(EfiUnicodeCollationProtocol*, const char16_t* first, const char16_t* second)
{
    // A shorter second string ends the loop too, as its zero differs from the character in first.
    // "abc" against "ABD" stops at the third letter and gives 'C' - 'D' = -1.
    while (*first && ToUpper(*first) == ToUpper(*second)) {
        ++first;
        ++second;
    }
    return static_cast<i64>(ToUpper(*first)) - static_cast<i64>(ToUpper(*second));
}

bool Match(const char16_t* string, const char16_t* pattern)
{
    for (;;) {
        const char16_t p = *pattern++;
        switch (p) {
        case 0:
            return *string == 0;
        case u'*':
            // As much as the rest of the pattern lets it take.
            for (;;) {
                // Tries the empty run first, then one character more each time. The string's end
                // is tried as well, so a trailing '*' matches an empty rest.
                if (Match(string, pattern))
                    return true;
                if (*string++ == 0)
                    return false;
            }
        case u'?':
            if (*string++ == 0)
                return false;
            break;
        case u'[': {
            const char16_t c = ToUpper(*string++);
            if (c == 0)
                return false;
            bool matched = false;
            char16_t previous = 0;
            while (*pattern && *pattern != u']') {
                // A '-' makes a range only between two characters; first or last in the brackets
                // it stands for itself. Clearing previous after a range makes a '-' right behind
                // it literal too, so [a-c-e] takes a, b, c, '-' and e.
                if (*pattern == u'-' && previous && pattern[1] && pattern[1] != u']') {
                    matched = matched || (c >= ToUpper(previous) && c <= ToUpper(pattern[1]));
                    previous = 0;
                    pattern += 2;
                    continue;
                }
                previous = *pattern++;
                matched = matched || ToUpper(previous) == c;
            }
            if (*pattern == u']')
                ++pattern;
            if (!matched)
                return false;
            break;
        }
        default:
            if (ToUpper(*string++) != ToUpper(p))
                return false;
        }
    }
}

bool EFIAPI MetaiMatch(EfiUnicodeCollationProtocol*, const char16_t* string, const char16_t* pattern)
{
    return Match(string, pattern);
}

void EFIAPI StrLwr(EfiUnicodeCollationProtocol*, char16_t* string)
{
    for (; *string; ++string)
        *string = ToLower(*string);
}

void EFIAPI StrUpr(EfiUnicodeCollationProtocol*, char16_t* string)
{
    for (; *string; ++string)
        *string = ToUpper(*string);
}

void EFIAPI FatToStr(EfiUnicodeCollationProtocol*, usize fatSize, const char* fat, char16_t* string)
{
    // Going through u8 keeps bytes from 0x80 up from being sign-extended where char is signed:
    // 0xE9 becomes 0x00E9, not 0xFFE9. The output needs room for fatSize characters and the zero.
    for (; fatSize > 0 && *fat; --fatSize)
        *string++ = static_cast<char16_t>(static_cast<u8>(*fat++));
    *string = 0;
}

bool EFIAPI StrToFat(EfiUnicodeCollationProtocol*, const char16_t* string, usize fatSize, char* fat)
{
    bool replaced = false;
    // Skipped characters use up none of fatSize, and no zero is added. "a.b+c" with a fatSize of 8
    // writes the four characters AB_C and returns true.
    for (; *string && fatSize > 0; ++string) {
        // Dots and spaces have no place in the name's characters.
        if (*string == u'.' || *string == u' ')
            continue;
        if (IsFatCharacter(*string)) {
            *fat++ = static_cast<char>(ToUpper(*string));
        } else {
            *fat++ = '_';
            replaced = true;
        }
        --fatSize;
    }
    return replaced;
}

constinit EfiUnicodeCollationProtocol english{StriColl, MetaiMatch, StrLwr, StrUpr, FatToStr, StrToFat, "en"};
constinit EfiUnicodeCollationProtocol englishOlder{StriColl, MetaiMatch, StrLwr, StrUpr, FatToStr, StrToFat, "eng"};

}  // namespace

EfiUnicodeCollationProtocol* EnglishCollation()
{
    return &english;
}

EfiUnicodeCollationProtocol* EnglishCollationOlder()
{
    return &englishOlder;
}

}  // namespace hosted
