#include "core/support/TextEscapes.h"

namespace {

// The 'm' may stand at most this far from the ESC, so that a whole escape fits the eleven characters that a wrapped
// line carries over.
constexpr usize LastClosingPosition = 10;

// A text handed in with its terminator ends there.
StringView UpToTerminator(StringView text)
{
    return text.substr(0, text.find(u'\0'));
}

}  // namespace

std::optional<ColorEscape> ParseColorEscape(StringView text)
{
    text = UpToTerminator(text);
    if (text.size() < 3 || text[0] != EscapeCharacter || text[1] != u'[')
        return std::nullopt;
    ColorEscape escape;
    u8 number = 0;
    usize separators = 0;
    for (usize at = 2; at < text.size() && at <= LastClosingPosition; ++at) {
        const char16_t c = text[at];
        if (c == u'm') {
            if (at > 2)
                escape.last = number;
            escape.length = at + 1;
            return escape;
        }
        if (c == u';') {
            if (separators == 0)
                escape.first = number;
            else if (separators == 1)
                escape.second = number;
            ++separators;
            number = 0;
        } else {
            // Eight bits, and whatever is no separator is taken for a digit, as the screens have always read them.
            number = static_cast<u8>(number * 10 + (c - u'0'));
        }
    }
    return std::nullopt;
}

StringView FindLastAttributeEscape(StringView text)
{
    text = UpToTerminator(text);
    StringView last;
    for (usize at = text.find(EscapeCharacter); at != StringView::npos; at = text.find(EscapeCharacter, at)) {
        if (const std::optional<ColorEscape> escape = ParseColorEscape(text.substr(at))) {
            last = text.substr(at, escape->length);
            at += escape->length;
        } else {
            ++at;
        }
    }
    return last;
}

String StripTextEscapes(StringView text)
{
    text = UpToTerminator(text);
    String plain;
    plain.reserve(text.size());
    for (usize at = 0; at < text.size(); ++at) {
        const char16_t c = text[at];
        const char16_t kind = at + 1 < text.size() ? text[at + 1] : u'\0';
        if (c != EscapeCharacter || (kind != u'[' && kind != u'{')) {
            plain.push_back(c);
            continue;
        }
        const usize close = text.find(kind == u'[' ? u'm' : u'#', at + 2);
        if (close == StringView::npos)
            break;
        at = close;
    }
    return plain;
}
