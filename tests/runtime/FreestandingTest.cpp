/*
 * Checks the small C library that FreeType is built on: sorting, string functions, and setjmp with
 * longjmp. Sorting is compared with the standard library, and the string functions with fixed
 * answers. The jump is tested twice: from nested C++ calls for its return value, and from assembly
 * for the registers it must bring back. The assembly routine reports every difference in one
 * number, so zero means that all of them survived.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/freetype/Freestanding.h"
#include "uefi/Types.h"

namespace {

// Subtracting the two would overflow for values far apart, while this gives -1, 0 or 1 for any
// pair. It reads only the first int of an element, so it also serves records that begin with their
// key.
int CompareInts(const void* left, const void* right)
{
    const int l = *static_cast<const int*>(left);
    const int r = *static_cast<const int*>(right);
    return (l > r) - (l < r);
}

TEST(Freestanding, QsortSortsLikeTheStandardLibrary)
{
    // Besides ordinary input these hold the empty and the single-element array, sorted and
    // reversed runs, and many equal keys.
    const std::vector<std::vector<int>> cases = {
        {}, {7}, {2, 1}, {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}, {3, 1, 3, 1, 3, 1, 2}, {9, -4, 0, 9, 17, -4, 8, 1, 0, 2, 6},
    };
    for (std::vector<int> numbers : cases) {
        std::vector<int> expected = numbers;
        std::ranges::sort(expected);
        FreestandingQsort(numbers.data(), numbers.size(), sizeof(int), CompareInts);
        EXPECT_EQ(numbers, expected);
    }
}

TEST(Freestanding, QsortMovesWholeRecords)
{
    // Four bytes of key and five of name are padded to 12, so elements are wider than a machine
    // word and the name must travel with its key.
    struct Record {
        int key;
        char name[5];
    };
    Record records[] = {{3, "ccc"}, {1, "a"}, {2, "bb"}};
    FreestandingQsort(records, 3, sizeof(Record), CompareInts);
    EXPECT_STREQ(records[0].name, "a");
    EXPECT_STREQ(records[1].name, "bb");
    EXPECT_STREQ(records[2].name, "ccc");
}

TEST(Freestanding, StringFunctionsAnswerAsTheStandardSays)
{
    const char* text = "glyf loca glyf";
    // "glyf" stands at 0 and again at 10; the search must give the first.
    EXPECT_EQ(FreestandingStrstr(text, "glyf"), text);
    EXPECT_EQ(FreestandingStrstr(text, "loca"), text + 5);
    EXPECT_EQ(FreestandingStrstr(text, ""), text);
    EXPECT_EQ(FreestandingStrstr(text, "glyph"), nullptr);
    EXPECT_EQ(FreestandingStrstr("", "a"), nullptr);
    // The last g, at 10, and not the one at 0.
    EXPECT_EQ(FreestandingStrrchr(text, 'g'), text + 10);
    // The terminator counts as part of the string, so looking for 0 finds its end at 14.
    EXPECT_EQ(FreestandingStrrchr(text, 0), text + 14);
    EXPECT_EQ(FreestandingStrrchr(text, 'x'), nullptr);
    EXPECT_EQ(FreestandingMemchr(text, ' ', 14), text + 4);
    // The text does hold an l, but a length of 0 allows no byte to be looked at.
    EXPECT_EQ(FreestandingMemchr(text, 'l', 0), nullptr);
    EXPECT_EQ(FreestandingStrlen(text), 14u);
    EXPECT_LT(FreestandingStrcmp("abc", "abd"), 0);
    EXPECT_GT(FreestandingStrcmp("abc", "ab"), 0);
    EXPECT_GT(FreestandingStrcmp("\xe9", "e"), 0);  // bytes compare as unsigned
    EXPECT_EQ(FreestandingStrcmp("same", "same"), 0);
    EXPECT_EQ(FreestandingStrncmp("abcX", "abcY", 3), 0);

    char buffer[12];
    std::memset(buffer, '#', sizeof(buffer));
    FreestandingStrncpy(buffer, "ab", 4);
    // A count of 4 writes a, b and two zeros, and the fifth byte keeps its #. The length is given
    // to std::string so that the zeros are compared too.
    EXPECT_EQ(std::string(buffer, 5), std::string("ab\0\0#", 5));
    FreestandingStrncpy(buffer, "abcdef", 3);
    // Three letters are written. The zero after them is the one that the call before left there.
    EXPECT_EQ(std::string(buffer, 4), std::string("abc\0", 4));  // no terminator when the source fills it
    FreestandingStrcpy(buffer, "cmap");
    EXPECT_STREQ(FreestandingStrcat(buffer, " hmtx"), "cmap hmtx");
}

int depth = 0;

// Not inlined, so that the jump has calls to leave behind. With levels = 3 it calls itself three
// times, making depth 4, and the deepest call jumps past them all.
__attribute__((noinline, ms_abi)) void JumpBackFrom(FreestandingJumpBuffer* buffer, int levels, int value)
{
    ++depth;
    if (levels > 0)
        JumpBackFrom(buffer, levels - 1, value);
    FreestandingLongjmp(buffer, value);
}

TEST(Freestanding, LongjmpReturnsFromSetjmpWithItsValue)
{
    // A value of 0 comes back as 1, since 0 is what setjmp returns when it is first called.
    const std::pair<int, int> cases[] = {{5, 5}, {-1, -1}, {0, 1}};  // given, returned
    for (const auto& [given, returned] : cases) {
        FreestandingJumpBuffer buffer;
        // Volatile because it changes between setjmp and the jump; an ordinary local would have no
        // defined value afterwards.
        volatile int returns = 0;
        depth = 0;
        const int value = FreestandingSetjmp(&buffer);
        // Reached twice, once after setjmp itself and once after the jump, which is what the count
        // of 2 below confirms.
        returns = returns + 1;
        if (returns == 1) {
            EXPECT_EQ(value, 0);
            JumpBackFrom(&buffer, 3, given);
        }
        EXPECT_EQ(returns, 2);
        EXPECT_EQ(value, returned);
        EXPECT_EQ(depth, 4);
    }
}

}  // namespace

// Stack: the callee's shadow space, the buffer's address at 32, whether it jumped at 40, xmm6 to xmm15 from 48, and 8
// bytes that align it. Loads a known value into each register that a call preserves, sets a jump buffer, clobbers them
// all and jumps back; returns the bits by which they came back different, or'ed together, or 1 when setjmp did not
// return 1.
extern "C" __attribute__((ms_abi)) u64 JumpAndCompareRegisters(FreestandingJumpBuffer* buffer);
// The bytes run from 1 in rbx to 18 in xmm15, all different, so registers restored in each other's
// place are noticed too. The flag lives on the stack because the registers are what is in doubt.
// Eight pushes, the return address and the 216 bytes make 288, a multiple of 16, as a call needs.
// Of each xmm register the low 64 bits are compared.
asm(R"(
    .text
JumpAndCompareRegisters:
    push %rbx; push %rbp; push %rdi; push %rsi; push %r12; push %r13; push %r14; push %r15
    sub $(32 + 16 + 160 + 8), %rsp
    movups %xmm6, 48(%rsp); movups %xmm7, 64(%rsp); movups %xmm8, 80(%rsp); movups %xmm9, 96(%rsp)
    movups %xmm10, 112(%rsp); movups %xmm11, 128(%rsp); movups %xmm12, 144(%rsp); movups %xmm13, 160(%rsp)
    movups %xmm14, 176(%rsp); movups %xmm15, 192(%rsp)
    mov %rcx, 32(%rsp)
    movq $0, 40(%rsp)
    .irp n, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15
    mov $(0x0101010101010101 * (\n + 3)), %rax; movq %rax, %xmm\n
    .endr
    mov $0x0101010101010101, %rbx; mov $0x0202020202020202, %rbp; mov $0x0303030303030303, %rdi
    mov $0x0404040404040404, %rsi; mov $0x0505050505050505, %r12; mov $0x0606060606060606, %r13
    mov $0x0707070707070707, %r14; mov $0x0808080808080808, %r15
    call FreestandingSetjmp
    cmpq $0, 40(%rsp)
    jne 1f  // the jump has been made: whatever came back is compared
    movq $1, 40(%rsp)
    xor %ebx, %ebx; xor %ebp, %ebp; xor %edi, %edi; xor %esi, %esi
    xor %r12, %r12; xor %r13, %r13; xor %r14, %r14; xor %r15, %r15
    .irp n, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15
    pxor %xmm\n, %xmm\n
    .endr
    mov 32(%rsp), %rcx
    xor %edx, %edx
    call FreestandingLongjmp
1:
    xor %r11, %r11
    cmp $1, %eax
    setne %r11b
    mov $0x0101010101010101, %r10; xor %rbx, %r10; or %r10, %r11
    mov $0x0202020202020202, %r10; xor %rbp, %r10; or %r10, %r11
    mov $0x0303030303030303, %r10; xor %rdi, %r10; or %r10, %r11
    mov $0x0404040404040404, %r10; xor %rsi, %r10; or %r10, %r11
    mov $0x0505050505050505, %r10; xor %r12, %r10; or %r10, %r11
    mov $0x0606060606060606, %r10; xor %r13, %r10; or %r10, %r11
    mov $0x0707070707070707, %r10; xor %r14, %r10; or %r10, %r11
    mov $0x0808080808080808, %r10; xor %r15, %r10; or %r10, %r11
    .irp n, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15
    movq %xmm\n, %r10; mov $(0x0101010101010101 * (\n + 3)), %rax; xor %rax, %r10; or %r10, %r11
    .endr
    mov %r11, %rax
    movups 48(%rsp), %xmm6; movups 64(%rsp), %xmm7; movups 80(%rsp), %xmm8; movups 96(%rsp), %xmm9
    movups 112(%rsp), %xmm10; movups 128(%rsp), %xmm11; movups 144(%rsp), %xmm12; movups 160(%rsp), %xmm13
    movups 176(%rsp), %xmm14; movups 192(%rsp), %xmm15
    add $(32 + 16 + 160 + 8), %rsp
    pop %r15; pop %r14; pop %r13; pop %r12; pop %rsi; pop %rdi; pop %rbp; pop %rbx
    ret
)");

TEST(Freestanding, LongjmpRestoresTheRegistersThatACallPreserves)
{
    FreestandingJumpBuffer buffer;
    EXPECT_EQ(JumpAndCompareRegisters(&buffer), 0u);
}
