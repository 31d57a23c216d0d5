#include "tests/firmware/Misuse.h"

#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <utility>

// The sanitizers' runtime has it; a build without them (the benchmarks') links without it.
extern "C" [[gnu::weak]] void __sanitizer_print_stack_trace();

namespace hosted {

void ReportMisuse(std::string_view service, std::string_view what)
{
    ADD_FAILURE() << "firmware misuse in " << service << ": " << what;
    // Where the misuse came from, for a run that looks into one.
    if (std::getenv("TORVEX_MISUSE_STACKS") && __sanitizer_print_stack_trace)
        __sanitizer_print_stack_trace();
}

std::string Hex(u64 value)
{
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), digits[value & 15]);
        value >>= 4;
    } while (value != 0);
    return "0x" + text;
}

std::string StatusName(EFI_STATUS status)
{
    constexpr std::array<std::pair<EFI_STATUS, std::string_view>, 12> names{{
        {EFI_SUCCESS, "EFI_SUCCESS"},
        {EFI_INVALID_PARAMETER, "EFI_INVALID_PARAMETER"},
        {EFI_UNSUPPORTED, "EFI_UNSUPPORTED"},
        {EFI_BUFFER_TOO_SMALL, "EFI_BUFFER_TOO_SMALL"},
        {EFI_NOT_READY, "EFI_NOT_READY"},
        {EFI_DEVICE_ERROR, "EFI_DEVICE_ERROR"},
        {EFI_WRITE_PROTECTED, "EFI_WRITE_PROTECTED"},
        {EFI_OUT_OF_RESOURCES, "EFI_OUT_OF_RESOURCES"},
        {EFI_NOT_FOUND, "EFI_NOT_FOUND"},
        {EFI_ACCESS_DENIED, "EFI_ACCESS_DENIED"},
        {EFI_TIMEOUT, "EFI_TIMEOUT"},
        {EFI_SECURITY_VIOLATION, "EFI_SECURITY_VIOLATION"},
    }};
    for (const auto& [value, name] : names) {
        if (value == status)
            return std::string(name);
    }
    return Hex(static_cast<u64>(status));
}

std::string Narrow(std::u16string_view text)
{
    std::string narrow;
    for (const char16_t c : text)
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

}  // namespace hosted
