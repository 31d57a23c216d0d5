#include "post/AtaDeviceName.h"

namespace {

constexpr usize ModelFirstWord = 27;
constexpr usize ModelWords = 20;
constexpr usize SataCapabilitiesWord = 76;
constexpr u16 SataGenerations = 0x0006;  // Gen 1 or Gen 2 signalling: the disk sits on a serial link.

}  // namespace

String FormatAtaDeviceName(std::span<const u16> identify)
{
    if (identify.size() <= SataCapabilitiesWord)
        return {};
    const u16 sata = identify[SataCapabilitiesWord];
    String name = sata != 0xFFFF && (sata & SataGenerations) ? u"SATA: " : u"PATA: ";
    // Each word holds two characters, the first in its high byte.
    for (const u16 word : identify.subspan(ModelFirstWord, ModelWords)) {
        name.push_back(static_cast<char16_t>(word >> 8));
        name.push_back(static_cast<char16_t>(word & 0xFF));
    }
    return name;
}
