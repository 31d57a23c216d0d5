#include "core/support/Format.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

constexpr u32 MaximumWidth = 0x7FFFFFFF;

template <typename Char>
constexpr Char Widen(char c)
{
    if constexpr (sizeof(Char) == 1)
        return c;
    else
        return static_cast<Char>(static_cast<i8>(c));
}

// A nested format, in the formatter's own characters.
template <typename Char, usize N>
constexpr std::array<Char, N - 1> Literal(const char (&text)[N])
{
    std::array<Char, N - 1> characters{};
    for (usize i = 0; i + 1 < N; ++i)
        characters[i] = Widen<Char>(text[i]);
    return characters;
}

template <typename Char>
constexpr Char Narrow(char16_t c)
{
    if constexpr (sizeof(Char) == 1)
        return static_cast<Char>(c & 0xFF);
    else
        return c;
}

// One run of the formatter. The output and its limit are shared by the nested formats of GUIDs and status names,
// each of which reads its own arguments.
template <typename Char>
class Formatter {
public:
    using View = std::basic_string_view<Char>;

    explicit Formatter(usize limit) : limit_(limit) {}

    void Write(View format, std::span<const FormatArgument> arguments)
    {
        usize next = 0;
        const auto argument = [&]() -> const FormatArgument* {
            return next < arguments.size() ? &arguments[next++] : nullptr;
        };
        for (usize at = 0; at < format.size() && !full_;) {
            const Char c = format[at++];
            if (c != Char('%')) {
                Put(c);
                continue;
            }
            Directive directive;
            if (at < format.size() && format[at] == Char('0')) {
                directive.padding = Char('0');
                ++at;
            }
            // No format of ours has a sign or blank here; it is read past so that it cannot widen the padding.
            while (at < format.size() && (format[at] == Char('-') || format[at] == Char('+') ||
                                          format[at] == Char(' ') || format[at] == Char('\t')))
                ++at;
            if (at < format.size() && format[at] == Char('*')) {
                ++at;
                const FormatArgument* width = argument();
                const u64* value = width ? width->As<u64>() : nullptr;
                const i32 signedWidth = value ? static_cast<i32>(static_cast<u32>(*value)) : 0;
                directive.width = signedWidth > 0 ? static_cast<u32>(signedWidth) : 0;
            } else {
                while (at < format.size() && format[at] >= Char('0') && format[at] <= Char('9')) {
                    const u64 width = u64{directive.width} * 10 + static_cast<u64>(format[at++] - Char('0'));
                    directive.width = static_cast<u32>(std::min<u64>(width, MaximumWidth));
                }
            }
            if (at < format.size() && format[at] == Char('l')) {
                directive.wide = true;
                ++at;
            }
            if (at == format.size())
                break;  // A directive cut short prints nothing.
            directive.letter = format[at++];
            WriteDirective(directive, argument);
        }
    }

    std::basic_string<Char> Take() { return std::move(out_); }

private:
    struct Directive {
        Char padding = Char(' ');
        u32 width = 0;
        bool wide = false;
        Char letter = Char();
    };

    // Only the terminator's place is left once the limit is reached, and from then on nothing more is written.
    void Put(Char c)
    {
        if (full_ || (limit_ != 0 && out_.size() + 1 >= limit_)) {
            full_ = true;
            return;
        }
        out_.push_back(c);
    }

    template <typename Text>
    void PutText(Text text)
    {
        for (const auto c : text) {
            if constexpr (sizeof(c) == 1)
                Put(Widen<Char>(c));
            else
                Put(Narrow<Char>(c));
        }
    }

    template <typename NextArgument>
    void WriteDirective(const Directive& directive, NextArgument& argument)
    {
        switch (directive.letter) {
        case Char('s'):
        case Char('a'):
        case Char('S'):
            // The argument knows its own width, so the three letters print a text of either kind.
            if (const FormatArgument* text = argument()) {
                if (const StringView* wide = text->As<StringView>())
                    PutText(*wide);
                else if (const std::string_view* narrow = text->As<std::string_view>())
                    PutText(*narrow);
            }
            return;
        case Char('c'):
            if (const u64* value = NumberArgument(argument()))
                Put(sizeof(Char) == 1 ? static_cast<Char>(*value & 0xFF) : static_cast<Char>(*value & 0xFFFF));
            return;
        case Char('g'):
        case Char('G'):
            if (const FormatArgument* value = argument()) {
                if (const Guid* guid = value->As<Guid>())
                    WriteGuid(*guid, directive.letter == Char('G'));
            }
            return;
        case Char('r'):
            if (const u64* value = NumberArgument(argument()))
                WriteStatus(static_cast<EFI_STATUS>(*value));
            return;
        case Char('d'):
        case Char('i'):
        case Char('x'):
        case Char('X'):
            if (const u64* value = NumberArgument(argument()))
                WriteNumber(directive, *value);
            return;
        case Char('p'):
            if constexpr (sizeof(Char) == 1) {
                if (const u64* value = NumberArgument(argument()))
                    WriteNumber(directive, *value);
                return;
            }
            break;
        default:
            break;
        }
        // Not a directive: the letter is all that is left of it.
        Put(directive.letter);
    }

    static const u64* NumberArgument(const FormatArgument* argument)
    {
        return argument ? argument->As<u64>() : nullptr;
    }

    void WriteNumber(const Directive& directive, u64 value)
    {
        const bool decimal = directive.letter == Char('d') || directive.letter == Char('i');
        const bool upper = directive.letter == Char('X') || directive.letter == Char('p');
        const bool wide = directive.wide || directive.letter == Char('p');
        bool negative = false;
        if (decimal) {
            const i64 number = wide ? static_cast<i64>(value) : i64{static_cast<i32>(static_cast<u32>(value))};
            negative = number < 0;
            value = negative ? u64{0} - static_cast<u64>(number) : static_cast<u64>(number);
        } else if (!wide) {
            value = static_cast<u32>(value);
        }

        std::array<Char, 21> digits{};
        usize count = 0;
        const u64 base = decimal ? 10 : 16;
        do {
            const auto digit = static_cast<char>(value % base);
            digits[count++] =
                Widen<Char>(static_cast<char>(digit < 10 ? '0' + digit : (upper ? 'A' : 'a') + digit - 10));
            value /= base;
        } while (value != 0);
        if (negative)
            digits[count++] = Char('-');

        // The width counts the sign, and the padding goes in front of it: %04d of -5 is "00-5".
        for (usize pad = count; pad < directive.width && !full_; ++pad)
            Put(directive.padding);
        while (count != 0)
            Put(digits[--count]);
    }

    void WriteGuid(const Guid& guid, bool upper)
    {
        const usize start = out_.size();
        static constexpr auto Layout = Literal<Char>("%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x");
        const auto& d = guid.data4;
        const FormatArgument parts[] = {guid.data1, guid.data2, guid.data3, d[0], d[1], d[2],
                                        d[3],       d[4],       d[5],       d[6], d[7]};
        Write(View(Layout.data(), Layout.size()), parts);
        if (upper) {
            for (usize i = start; i < out_.size(); ++i) {
                if (out_[i] >= Char('a') && out_[i] <= Char('f'))
                    out_[i] = static_cast<Char>(out_[i] - Char('a') + Char('A'));
            }
        }
    }

    void WriteStatus(EFI_STATUS status)
    {
        if (const char* name = GetStatusText(status)) {
            PutText(std::string_view(name));
            return;
        }
        static constexpr auto Unnamed = Literal<Char>("%s(%X)");
        const FormatArgument parts[] = {"Status Code", status};
        Write(View(Unnamed.data(), Unnamed.size()), parts);
    }

    usize limit_;
    bool full_ = false;
    std::basic_string<Char> out_;
};

}  // namespace

String FormatStringV(usize limit, StringView format, FormatArguments arguments)
{
    Formatter<char16_t> formatter(limit);
    formatter.Write(format, std::span(arguments.begin(), arguments.size()));
    return formatter.Take();
}

std::string FormatAsciiStringV(usize limit, std::string_view format, FormatArguments arguments)
{
    Formatter<char> formatter(limit);
    formatter.Write(format, std::span(arguments.begin(), arguments.size()));
    return formatter.Take();
}

const char* GetStatusText(EFI_STATUS status)
{
    static constexpr const char* Errors[] = {
        "EFI_LOAD_ERROR",           "EFI_INVALID_PARAMETER",  "EFI_UNSUPPORTED",
        "EFI_BAD_BUFFER_SIZE",      "EFI_BUFFER_TOO_SMALL",   "EFI_NOT_READY",
        "EFI_DEVICE_ERROR",         "EFI_WRITE_PROTECTED",    "EFI_OUT_OF_RESOURCES",
        "EFI_VOLUME_CORRUPTED",     "EFI_VOLUME_FULL",        "EFI_NO_MEDIA",
        "EFI_MEDIA_CHANGED",        "EFI_NOT_FOUND",          "EFI_ACCESS_DENIED",
        "EFI_NO_RESPONSE",          "EFI_NO_MAPPING",         "EFI_TIMEOUT",
        "EFI_NOT_STARTED",          "EFI_ALREADY_STARTED",    "EFI_ABORTED",
        "EFI_ICMP_ERROR",           "EFI_TFTP_ERROR",         "EFI_PROTOCOL_ERROR",
        "EFI_INCOMPATIBLE_VERSION", "EFI_SECURITY_VIOLATION", "EFI_CRC_ERROR",
        "EFI_END_OF_MEDIA",         "EFI_UNDEFINED_29",       "EFI_UNDEFINED_30",
    };
    static constexpr const char* Warnings[] = {"EFI_WARN_UNKNOWN_GLYPH", "EFI_WARN_DELETE_FAILURE",
                                               "EFI_WARN_WRITE_FAILURE", "EFI_WARN_BUFFER_TOO_SMALL"};
    static constexpr const char* InterruptErrors[] = {"EFI_INTERRUPT_PENDING", "EFI_REQUEST_UNLOAD_IMAGE",
                                                      "EFI_NOT_AVAILABLE_YET"};
    static constexpr const char* DatabaseErrors[] = {"EFI_DBE_EOF", "EFI_DBE_BOF"};
    static constexpr const char* InterruptWarnings[] = {"EFI_WARN_INTERRUPT_SOURCE_PENDING",
                                                        "EFI_WARN_INTERRUPT_SOURCE_QUIESCED"};

    // The top three bits sort a status into its class; the rest numbers it within the class.
    constexpr u64 ClassBits = u64{7} << 61;
    constexpr u64 InterruptClass = u64{1} << 61;
    constexpr u64 DatabaseClass = u64{1} << 62;
    const u64 code = static_cast<u64>(status);
    const u64 low = code & ~ClassBits;
    const auto pick = [low](std::span<const char* const> names, u64 first) -> const char* {
        return low >= first && low - first < names.size() ? names[low - first] : nullptr;
    };
    switch (code & ClassBits) {
    case 0:
        return low == 0 ? "EFI_SUCCESS" : pick(Warnings, 1);
    case StatusErrorBit:
        return pick(Errors, 1);
    case StatusErrorBit | InterruptClass:
        return pick(InterruptErrors, 0);
    case StatusErrorBit | DatabaseClass:
        return pick(DatabaseErrors, 1);
    case InterruptClass:
        return pick(InterruptWarnings, 0);
    default:
        return nullptr;
    }
}
