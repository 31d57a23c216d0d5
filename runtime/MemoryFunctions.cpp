// The C library's memory functions, which the compiler calls for copies, fills and comparisons of its own, and which
// the standard library's character traits call for narrow strings.
//
// The optimiser turns loops into calls of these very functions, so copies and fills use string instructions, and the
// build compiles this file without that transformation for the loops that are left.

#include <cstddef>

extern "C" {

void* memcpy(void* to, const void* from, std::size_t size)
{
    void* result = to;
    __asm__ volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(size) : : "memory");
    return result;
}

void* memmove(void* to, const void* from, std::size_t size)
{
    auto* target = static_cast<unsigned char*>(to);
    const auto* source = static_cast<const unsigned char*>(from);
    if (target <= source || target >= source + size)
        return memcpy(to, from, size);
    // Overlapping with the target above: copy from the end down.
    target += size - 1;
    source += size - 1;
    __asm__ volatile("std; rep movsb; cld" : "+D"(target), "+S"(source), "+c"(size) : : "memory");
    return to;
}

void* memset(void* to, int value, std::size_t size)
{
    void* result = to;
    __asm__ volatile("rep stosb" : "+D"(to), "+c"(size) : "a"(value) : "memory");
    return result;
}

int memcmp(const void* a, const void* b, std::size_t size)
{
    const auto* left = static_cast<const unsigned char*>(a);
    const auto* right = static_cast<const unsigned char*>(b);
    for (std::size_t i = 0; i < size; ++i) {
        if (left[i] != right[i])
            return left[i] - right[i];
    }
    return 0;
}

void* memchr(const void* memory, int value, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(memory);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] == static_cast<unsigned char>(value))
            return const_cast<unsigned char*>(bytes + i);
    }
    return nullptr;
}

std::size_t strlen(const char* text)
{
    std::size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

}  // extern "C"
