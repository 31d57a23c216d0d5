# What a board maker decides at build time. Override with -D; the code reads them from "BuildSettings.h".

# Declares a setting of a C++ type: `std::string_view`, or a number.
function(torvex_setting name constant type default description)
    set(${name} "${default}" CACHE STRING "${description}")
    set(value "${${name}}")
    if(type STREQUAL "std::string_view")
        set(value "\"${value}\"")
    endif()
    set(TORVEX_SETTINGS "${TORVEX_SETTINGS}// ${description}\ninline constexpr ${type} ${constant} = ${value};\n" PARENT_SCOPE)
endfunction()

torvex_setting(TORVEX_PASSWORD_MULTIPLIER PasswordMultiplier u16 0x6D2B
    "Scrambles stored passwords. Not zero. Changing it invalidates the passwords that boards have stored.")
if(TORVEX_PASSWORD_MULTIPLIER MATCHES "^(0[xX])?0+$")
    message(FATAL_ERROR "TORVEX_PASSWORD_MULTIPLIER must not be zero: passwords would be stored as they are typed.")
endif()

torvex_setting(TORVEX_SUPPORT_ADDRESS SupportAddress std::string_view "https://torvex.example/support"
    "The board's support page, which the QR code beside the help text leads to.")

file(CONFIGURE OUTPUT ${TORVEX_GENERATED}/BuildSettings.h @ONLY CONTENT [[
// Generated from cmake/Settings.cmake.
#pragma once

#include <string_view>

#include "uefi/Types.h"

namespace BuildSettings {
@TORVEX_SETTINGS@}
]])
