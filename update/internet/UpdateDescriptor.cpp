#include "update/internet/UpdateDescriptor.h"

#include <algorithm>

namespace {

constexpr char FoldCase(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool IsDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool HasControlCharacter(std::string_view text)
{
    return std::ranges::any_of(text, [](char c) { return static_cast<u8>(c) < 0x20 || c == 0x7F; });
}

// The leading decimal digits of the text, as their low 8 bits.
u8 LeadingNumber(std::string_view text)
{
    u8 value = 0;
    for (const char c : text) {
        if (!IsDecimalDigit(c))
            break;
        value = static_cast<u8>(value * 10 + (c - '0'));
    }
    return value;
}

}  // namespace

u32 CompareAsciiNoCase(std::string_view a, std::string_view b, usize count)
{
    for (usize i = 0; i < count; ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return static_cast<u32>(count - i);
    }
    return 0;
}

usize FindAsciiNoCase(std::string_view text, std::string_view pattern, usize from)
{
    if (pattern.empty() || from > text.size() || pattern.size() > text.size() - from)
        return std::string_view::npos;
    for (usize at = from; at + pattern.size() <= text.size(); ++at) {
        if (CompareAsciiNoCase(text.substr(at), pattern, pattern.size()) == 0)
            return at;
    }
    return std::string_view::npos;
}

std::string UrlEncodeAscii(std::string_view text)
{
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case ' ':
            encoded += "%20";
            break;
        case '+':
            encoded += "%2b";
            break;
        case '(':
            encoded += "%28";
            break;
        case ')':
            encoded += "%29";
            break;
        default:
            encoded += c;
        }
    }
    return encoded;
}

Result<FirmwareOffer> ParseUpdateDescriptor(std::string_view reply, UpdateRegion region)
{
    const std::string_view wantedType = region == UpdateRegion::China ? "China" : "Normal";
    usize at = 0;
    std::string_view version;
    usize typeAt = std::string_view::npos;
    while (typeAt == std::string_view::npos) {
        const usize entry = FindAsciiNoCase(reply, "<Bios Version=", at);
        if (entry == std::string_view::npos)
            return Error(EFI_UNSUPPORTED);
        const usize open = reply.find('"', entry);
        const usize close = open == std::string_view::npos ? open : reply.find('"', open + 1);
        if (close == std::string_view::npos)
            return Error(EFI_UNSUPPORTED);
        const usize type = FindAsciiNoCase(reply, "Type=", close + 1);
        const usize typeQuote = type == std::string_view::npos ? type : reply.find('"', type);
        if (typeQuote == std::string_view::npos)
            return Error(EFI_UNSUPPORTED);
        const std::string_view typeValue = reply.substr(typeQuote + 1);
        at = typeQuote + 1;
        if (typeValue.size() >= wantedType.size() &&
            CompareAsciiNoCase(typeValue, wantedType, wantedType.size()) == 0) {
            version = reply.substr(open + 1, close - open - 1);
            typeAt = at;
        }
    }

    const usize file = FindAsciiNoCase(reply, "<File OS=\"BIOS\"", typeAt);
    const usize pathStart = file == std::string_view::npos ? file : reply.find('>', file);
    const usize pathEnd = pathStart == std::string_view::npos ? pathStart : reply.find('<', pathStart + 1);
    if (pathEnd == std::string_view::npos)
        return Error(EFI_UNSUPPORTED);
    const std::string_view path = reply.substr(pathStart + 1, pathEnd - pathStart - 1);

    // "P1.20" is offered as 1.20.
    if (!version.empty() && !IsDecimalDigit(version.front()))
        version.remove_prefix(1);
    if (version.size() > MaxOfferedVersionLength || path.empty() || path.size() > MaxOfferedPathLength ||
        HasControlCharacter(version) || HasControlCharacter(path))
        return Error(EFI_UNSUPPORTED);
    return FirmwareOffer{std::string(version), std::string(path)};
}

Result<std::string> ParseUpdateDescription(std::string_view reply)
{
    const usize element = FindAsciiNoCase(reply, "<Description>");
    if (element == std::string_view::npos)
        return Error(EFI_UNSUPPORTED);
    const usize start = reply.find('>', element) + 1;
    const usize end = reply.find('<', start);
    return std::string(reply.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

EFI_STATUS CompareOfferedVersion(std::string_view version, u8 runningMajor, u8 runningMinor)
{
    const usize dot = version.find('.');
    if (dot == std::string_view::npos)
        return EFI_ABORTED;
    const u8 major = LeadingNumber(version);
    const u8 minor = LeadingNumber(version.substr(dot + 1));
    if (runningMajor != major)
        return runningMajor < major ? EFI_SUCCESS : EFI_UNSUPPORTED;
    return runningMinor < minor ? EFI_SUCCESS : EFI_UNSUPPORTED;
}
