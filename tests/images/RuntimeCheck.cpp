// A check of the firmware images' runtime on the real firmware, which the hosted tests cannot make: they run on the
// host's library. It reports each check on the console, then uses up the pool and the reserve, and ends in the stop
// that the runtime makes when both are gone. run_runtime_check.py starts it and reads what it says.

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/support/Firmware.h"
#include "uefi/SimpleTextOut.h"

namespace {

void Say(const char16_t* text)
{
    SystemTable().conOut->OutputString(SystemTable().conOut, text);
}

constinit int failures = 0;

void Check(bool passed, const char16_t* what)
{
    Say(passed ? u"runtime check passed: " : u"runtime check FAILED: ");
    Say(what);
    Say(u"\r\n");
    failures += passed ? 0 : 1;
}

// Called through pointers, so that the compiler cannot work the results out itself.
void* (*volatile copy)(void*, const void*, usize) = memcpy;
void* (*volatile move)(void*, const void*, usize) = memmove;
void* (*volatile fill)(void*, int, usize) = memset;
int (*volatile compare)(const void*, const void*, usize) = memcmp;
void* (*volatile find)(const void*, int, usize) = memchr;
usize (*volatile length)(const char*) = strlen;

bool DirectionFlagIsClear()
{
    u64 flags = 0;
    __asm__ volatile("pushfq; popq %0" : "=r"(flags) : : "memory");
    return (flags & (1u << 10)) == 0;
}

bool Holds(const char* buffer, const char* expected)
{
    return std::memcmp(buffer, expected, std::strlen(expected)) == 0;
}

void CheckMemoryFunctions()
{
    char buffer[16] = "abcdefgh";
    const bool moved = move(buffer + 2, buffer, 6) == buffer + 2;
    // Read before the firmware's console runs, which may clear it for us.
    const bool directionFlagClear = DirectionFlagIsClear();
    Check(moved && Holds(buffer, "ababcdef"), u"memmove onto a later overlap");
    Check(directionFlagClear, u"memmove leaves the direction flag clear");
    std::memcpy(buffer, "abcdefgh", 9);
    Check(move(buffer, buffer + 2, 6) == buffer && Holds(buffer, "cdefghgh"), u"memmove onto an earlier overlap");
    char target[16] = {};
    Check(copy(target, "copied", 7) == target && Holds(target, "copied"), u"memcpy");
    Check(fill(target, 0x100 + 'x', 3) == target && Holds(target, "xxxied"), u"memset takes the low byte");
    Check(compare("\x80", "\x01", 1) > 0 && compare("ab", "ac", 2) < 0 && compare("same", "same", 4) == 0 &&
              compare("a", "b", 0) == 0,
          u"memcmp compares unsigned bytes");
    const char* text = "abcabc";
    Check(find(text, 'c', 6) == text + 2 && find(text, 'z', 6) == nullptr, u"memchr finds the first");
    Check(find(text, 'a' + 256, 6) == text, u"memchr compares as a byte");
    Check(length("") == 0 && length("eleven char") == 11, u"strlen");
}

template <usize Alignment>
struct alignas(Alignment) Aligned {
    u8 bytes[Alignment];
};

bool IsAligned(const void* pointer, usize alignment)
{
    return reinterpret_cast<uintptr_t>(pointer) % alignment == 0;
}

void CheckAllocation()
{
    auto plain = std::make_unique<u8[]>(3);
    Check(IsAligned(plain.get(), __STDCPP_DEFAULT_NEW_ALIGNMENT__), u"new aligns as the compiler expects");
    auto line = std::make_unique<Aligned<64>>();
    auto page = std::make_unique<Aligned<4096>[]>(2);
    Check(IsAligned(line.get(), 64) && IsAligned(page.get(), 4096), u"aligned new");
    std::unique_ptr<u8> nothrow(new (std::nothrow) u8(7));
    Check(nothrow && *nothrow == 7, u"nothrow new");

    std::vector<std::u16string> words;
    for (int i = 0; i < 200; ++i)
        words.push_back(std::u16string(40, static_cast<char16_t>(u'a' + i % 26)));
    std::function<usize(const std::vector<std::u16string>&)> total = [](const auto& all) {
        usize sum = 0;
        for (const auto& word : all)
            sum += word.size();
        return sum;
    };
    Check(total(words) == 200 * 40 && words[27][39] == u'b', u"containers and functions");

    auto* small = new u8[40];
    delete[] small;
    auto* again = new u8[40];
    Check(again == small, u"a small block that was freed serves the next request of its size");
    delete[] again;
}

// Small blocks of a size that nothing else asks for, freed: the runtime keeps them for a request of that size.
void KeepSmallBlocks()
{
    std::vector<u8*> blocks;
    for (int i = 0; i < 100; ++i)
        blocks.push_back(new u8[300]);
    for (u8* block : blocks)
        delete[] block;
}

// The blocks that use up the pool form a list through their own first bytes, which needs no memory of its own.
void* UsePoolUp()
{
    void* last = nullptr;
    for (const usize size : {usize{1} << 20, usize{4096}, usize{64}}) {
        while (void* block = ::operator new(size, std::nothrow)) {
            *static_cast<void**>(block) = last;
            last = block;
        }
    }
    return last;
}

u8* volatile kept;
constinit u8* reserveBlocks[60] = {};

}  // namespace

extern "C" EFI_STATUS EFIAPI RuntimeCheckEntry(EfiHandle image, EfiSystemTable* systemTable)
{
    AttachToFirmware(image, systemTable);
    BootServices().SetWatchdogTimer(0, 0, 0, nullptr);
    CheckMemoryFunctions();
    CheckAllocation();
    KeepSmallBlocks();

    // The pool is used up when nothrow new says so with a null.
    Check(UsePoolUp() != nullptr, u"nothrow new gives what the pool has, then null");
    // Once the pool refused, the small blocks that the runtime kept went back to it, and were used up with the rest.
    Check(new (std::nothrow) u8[300] == nullptr, u"the blocks kept for reuse go back to the pool before it runs out");
    // Nearly all of the reserve: the runtime stops here if nothrow new took any of it.
    for (u8*& block : reserveBlocks) {
        block = new u8[1000];
        block[999] = 1;
    }
    Say(u"runtime check passed: new takes from the reserve, which nothrow new left whole\r\n");
    for (u8* block : reserveBlocks)
        delete[] block;
    // Four times the reserve: the runtime stops here unless what is given back is taken again.
    for (int i = 0; i < 256; ++i) {
        kept = new u8[1000];
        kept[0] = 1;
        delete[] kept;
    }
    Say(u"runtime check passed: the reserve takes back what is freed\r\n");

    Say(failures ? u"runtime check: some checks FAILED\r\n" : u"runtime check: all checks passed\r\n");
    Say(u"runtime check: using up the reserve\r\n");
    for (;;) {
        kept = new u8[1000];
        kept[0] = 1;
    }
}
