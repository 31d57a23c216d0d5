#include "core/variables/ConfigStrings.h"

#include <algorithm>

#include "core/support/ConfigHex.h"
#include "core/support/Format.h"

namespace {

constexpr StringView ValueKey = u"&VALUE=";

// Where the elements behind the header start: after the PATH element, so that no name can be taken for a header key.
usize BodyStart(StringView configuration)
{
    const usize path = configuration.find(u"&PATH=");
    if (path == StringView::npos)
        return 0;
    const usize next = configuration.find(u'&', path + 1);
    return next == StringView::npos ? configuration.size() : next;
}

Buffer FitTo(const std::vector<u8>& bytes, usize width)
{
    auto fitted = Buffer::Allocate(width ? width : bytes.size());
    if (fitted)
        CopyBytes(fitted->AsBytes(), Bytes(bytes).first(std::min(bytes.size(), fitted->size())));
    return fitted ? std::move(*fitted) : Buffer();
}

Result<Buffer> Fitted(const std::vector<u8>& bytes, usize width)
{
    if (width == 0 && bytes.empty())
        return Buffer();
    auto fitted = FitTo(bytes, width);
    if (fitted.empty())
        return Error(EFI_OUT_OF_RESOURCES);
    return fitted;
}

struct ConfigBlock {
    u64 offset;
    u64 width;
    StringView digits;
};

// The text of the element that starts with `key` at `at`, up to the next ampersand.
std::optional<StringView> ElementValue(StringView configuration, usize at, StringView key)
{
    if (configuration.substr(at, key.size()) != key)
        return std::nullopt;
    const StringView rest = configuration.substr(at + key.size());
    return rest.substr(0, rest.find(u'&'));
}

std::optional<u64> HexNumber(StringView digits)
{
    if (digits.empty() || digits.size() > 16 || CountHexDigits(digits) != digits.size())
        return std::nullopt;
    return StrToNumber(digits, NumberBase::Hex);
}

}  // namespace

String BuildConfigHeader(const Guid& guid, StringView name, Bytes devicePath)
{
    return u"GUID=" + BufferToConfigHex(BytesOf(guid)) + u"&NAME=" + UnicodeToConfigHex(name) + u"&PATH=" +
           BufferToConfigHex(devicePath);
}

String OffsetWidthElement(u32 offset, u32 width)
{
    return FormatString(u"&OFFSET=%x&WIDTH=%x", offset, width);
}

EFI_STATUS ValidateConfigResp(StringView response, bool isNameValue)
{
    if (!response.starts_with(u"GUID="))
        return EFI_NOT_FOUND;
    static constexpr StringView HeaderKeys[] = {u"&NAME=", u"&PATH="};
    static constexpr StringView BlockKeys[] = {u"&OFFSET=", u"&WIDTH=", u"&VALUE="};
    usize at = 5;
    const auto find = [&](StringView key) {
        at = response.find(key, at);
        if (at == StringView::npos)
            return false;
        at += key.size();
        return true;
    };
    for (const StringView key : HeaderKeys)
        if (!find(key))
            return EFI_NOT_FOUND;
    if (!isNameValue)
        for (const StringView key : BlockKeys)
            if (!find(key))
                return EFI_NOT_FOUND;
    return EFI_SUCCESS;
}

Result<Buffer> DecodeConfigValue(StringView response, usize width)
{
    const usize at = response.find(ValueKey);
    if (at == StringView::npos)
        return Error(EFI_NOT_FOUND);
    return Fitted(HexTextToBytes(response.substr(at + ValueKey.size())), width);
}

Result<Buffer> DecodeNameValue(StringView response, StringView name, usize width)
{
    const String key = u"&" + String(name) + u"=";
    const usize at = response.find(key, BodyStart(response));
    if (at == StringView::npos)
        return Error(EFI_NOT_FOUND);
    const StringView digits = response.substr(at + key.size());
    return Fitted(width <= sizeof(u64) ? HexTextToBytes(digits) : HexWordsToBytes(digits), width);
}

String RemoveValueElements(StringView configuration)
{
    String kept;
    kept.reserve(configuration.size());
    usize at = 0;
    while (at < configuration.size()) {
        usize next = configuration.find(u'&', at + 1);
        if (next == StringView::npos)
            next = configuration.size();
        const StringView element = configuration.substr(at, next - at);
        if (!element.starts_with(ValueKey))
            kept.append(element);
        at = next;
    }
    return kept;
}

EFI_STATUS ApplyConfigBlocks(StringView configuration, MutableBytes block)
{
    std::vector<ConfigBlock> blocks;
    // Every block is checked before the first is written, so that a bad one leaves the value as it was.
    for (usize at = configuration.find(u"&OFFSET=", BodyStart(configuration)); at != StringView::npos;
         at = configuration.find(u"&OFFSET=", at + 1)) {
        const auto offsetText = ElementValue(configuration, at, u"&OFFSET=");
        const usize widthAt = at + 8 + offsetText->size();
        const auto widthText = ElementValue(configuration, widthAt, u"&WIDTH=");
        if (!widthText)
            return EFI_INVALID_PARAMETER;
        const usize valueAt = widthAt + 7 + widthText->size();
        const auto digits = ElementValue(configuration, valueAt, ValueKey);
        const auto offset = HexNumber(*offsetText);
        const auto width = HexNumber(*widthText);
        if (!digits || !offset || !width || CountHexDigits(*digits) != digits->size())
            return EFI_INVALID_PARAMETER;
        if (*offset > block.size() || *width > block.size() - *offset || digits->size() > 2 * *width)
            return EFI_INVALID_PARAMETER;
        blocks.push_back({*offset, *width, *digits});
    }
    if (blocks.empty())
        return EFI_NOT_FOUND;
    for (const ConfigBlock& each : blocks) {
        const auto bytes = HexTextToBytes(each.digits);
        const MutableBytes target = block.subspan(each.offset, each.width);
        std::fill(target.begin(), target.end(), u8{0});
        CopyBytes(target, Bytes(bytes));
    }
    return EFI_SUCCESS;
}
