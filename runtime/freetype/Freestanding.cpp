/*
 * Sorts, searches and copies byte by byte with plain loops, without allocating or keeping state
 * between calls. The sort builds on SiftDown and SwapBytes, both string comparisons share one
 * loop, and concatenation is a copy to the end of the target. No target size is passed for strcpy
 * and strcat, so the caller must provide the room.
 */
#include "runtime/freetype/Freestanding.h"

namespace {

void SwapBytes(unsigned char* left, unsigned char* right, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        const unsigned char byte = left[i];
        left[i] = right[i];
        right[i] = byte;
    }
}

// Moves the element at `root` down until neither child is larger.
void SiftDown(unsigned char* base, size_t root, size_t count, size_t size, int (*compare)(const void*, const void*))
{
    // The children of `root` are at 2 * root + 1 and the place after it. Of 5 elements, element 1
    // has children 3 and 4, and element 2 has none, as 5 is not below count.
    for (size_t child; (child = 2 * root + 1) < count; root = child) {
        // The larger child must be the one that moves up, or it would end below its smaller
        // sibling.
        if (child + 1 < count && compare(base + child * size, base + (child + 1) * size) < 0)
            ++child;
        if (compare(base + root * size, base + child * size) >= 0)
            return;
        SwapBytes(base + root * size, base + child * size, size);
    }
}

}  // namespace

extern "C" {

// A heap sort: no recursion and no extra memory, which suits the firmware's small stack.
void FreestandingQsort(void* base, size_t count, size_t size, int (*compare)(const void*, const void*))
{
    auto* bytes = static_cast<unsigned char*>(base);
    // A count of 0 would make `count - 1` below wrap around to the largest size_t.
    if (count < 2 || size == 0)
        return;
    // Builds the heap from the last parent back to the front: for 5 elements, from index 1 and
    // then 0.
    for (size_t root = count / 2; root-- > 0;)
        SiftDown(bytes, root, count, size, compare);
    // The largest element left is at the front; it goes to the end and the heap shrinks by one.
    // Equal elements may change their order.
    for (size_t end = count - 1; end > 0; --end) {
        SwapBytes(bytes, bytes + end * size, size);
        SiftDown(bytes, 0, end, size, compare);
    }
}

void* FreestandingMemchr(const void* memory, int value, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(memory);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] == static_cast<unsigned char>(value))
            return const_cast<unsigned char*>(bytes + i);
    return nullptr;
}

size_t FreestandingStrlen(const char* text)
{
    size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

// Bytes compare as unsigned, so 0x80 comes after 'z'. The loop ends at a shared NUL and reads
// nothing behind it.
int FreestandingStrncmp(const char* left, const char* right, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const auto l = static_cast<unsigned char>(left[i]);
        const auto r = static_cast<unsigned char>(right[i]);
        if (l != r || l == 0)
            return l - r;
    }
    return 0;
}

int FreestandingStrcmp(const char* left, const char* right)
{
    return FreestandingStrncmp(left, right, static_cast<size_t>(-1));
}

char* FreestandingStrcpy(char* target, const char* source)
{
    size_t i = 0;
    for (; source[i]; ++i)
        target[i] = source[i];
    target[i] = 0;
    return target;
}

// As the standard says: pads with NULs up to count, and writes no terminator when the source fills it.
char* FreestandingStrncpy(char* target, const char* source, size_t count)
{
    size_t i = 0;
    for (; i < count && source[i]; ++i)
        target[i] = source[i];
    for (; i < count; ++i)
        target[i] = 0;
    return target;
}

char* FreestandingStrcat(char* target, const char* source)
{
    FreestandingStrcpy(target + FreestandingStrlen(target), source);
    return target;
}

char* FreestandingStrrchr(const char* text, int character)
{
    const char* found = nullptr;
    for (;; ++text) {
        // Compared before the test for the end, so that a search for 0 finds the terminator.
        if (*text == static_cast<char>(character))
            found = text;
        if (*text == 0)
            return const_cast<char*>(found);
    }
}

char* FreestandingStrstr(const char* text, const char* part)
{
    const size_t length = FreestandingStrlen(part);
    for (; *text; ++text)
        if (FreestandingStrncmp(text, part, length) == 0)
            return const_cast<char*>(text);
    // Only an empty text gets here with an empty part, which matches at once in any other.
    return length == 0 ? const_cast<char*>(text) : nullptr;
}

}  // extern "C"
