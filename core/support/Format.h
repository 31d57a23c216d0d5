// Formatted print into UCS-2 and ASCII, with the firmware's own directives: %[0][width|*][l]letter.
//
//   %s %a %S  a text, of either width          %d %i  signed decimal      %g %G  a GUID
//   %c        a character                      %x %X  hexadecimal         %r     a status by name
//   %%        a percent sign                   %p     64 bits in hex (ASCII only)
//
// Numbers are cut to 32 bits unless the directive has an `l`, and only numbers are padded. Any other letter prints as
// itself, %u included. Arguments know their type, so a format from a translation or another driver cannot read what
// was not passed: a directive without a fitting argument prints nothing.
#pragma once

#include <initializer_list>
#include <variant>

#include "core/support/Strings.h"
#include "uefi/Status.h"

class FormatArgument {
public:
    template <typename T>
        requires std::is_integral_v<T> || std::is_enum_v<T>
    FormatArgument(T number) : value_(static_cast<u64>(number))
    {
    }
    FormatArgument(StringView text) : value_(text) {}
    FormatArgument(const String& text) : value_(StringView(text)) {}
    FormatArgument(const char16_t* text) : value_(StringView(text ? text : u"")) {}
    FormatArgument(std::string_view text) : value_(text) {}
    FormatArgument(const std::string& text) : value_(std::string_view(text)) {}
    FormatArgument(const char* text) : value_(std::string_view(text ? text : "")) {}
    FormatArgument(const Guid& guid) : value_(guid) {}

    template <typename T>
    const T* As() const
    {
        return std::get_if<T>(&value_);
    }

private:
    std::variant<u64, StringView, std::string_view, Guid> value_;
};

using FormatArguments = std::initializer_list<FormatArgument>;

// `limit` counts the terminator, like the size of a buffer; 0 is no limit.
String FormatStringV(usize limit, StringView format, FormatArguments arguments);
std::string FormatAsciiStringV(usize limit, std::string_view format, FormatArguments arguments);

template <typename... Args>
String FormatString(StringView format, const Args&... arguments)
{
    return FormatStringV(0, format, {arguments...});
}

template <typename... Args>
String FormatString(usize limit, StringView format, const Args&... arguments)
{
    return FormatStringV(limit, format, {arguments...});
}

template <typename... Args>
std::string FormatAsciiString(std::string_view format, const Args&... arguments)
{
    return FormatAsciiStringV(0, format, {arguments...});
}

template <typename... Args>
std::string FormatAsciiString(usize limit, std::string_view format, const Args&... arguments)
{
    return FormatAsciiStringV(limit, format, {arguments...});
}

// "EFI_NOT_FOUND"; null for a status without a name.
const char* GetStatusText(EFI_STATUS status);
