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

# The internet update and the support request. Documentation addresses and .example names until a board maker sets
# their own; the emulated tests run their servers at these addresses.
torvex_setting(TORVEX_UPDATE_INFO_ADDRESS UpdateInfoAddress std::string_view "192.0.2.80"
    "The IPv4 address of the update-information server, reached on TCP port 80.")
torvex_setting(TORVEX_UPDATE_INFO_HOST UpdateInfoHost std::string_view "update.torvex.example"
    "The host name in the firmware information request.")
torvex_setting(TORVEX_DOWNLOAD_ADDRESS DefaultDownloadAddress std::string_view "192.0.2.81"
    "The IPv4 address of the download server used when the platform chooses none, reached on TCP port 80.")
torvex_setting(TORVEX_DOWNLOAD_HOST DefaultDownloadHost std::string_view "download.torvex.example"
    "The host name of that default download server.")
torvex_setting(TORVEX_UPDATE_TEST_KEY UpdateTestKey std::string_view "T"
    "The letter that, pressed as the internet update starts, lets it offer any version and show the server used.")
torvex_setting(TORVEX_MAIL_SERVER_ADDRESS MailServerAddress std::string_view "192.0.2.25"
    "The IPv4 address of the mail server through which the board's mail client sends, on TCP port 25.")
torvex_setting(TORVEX_MAIL_DOMAIN MailDomain std::string_view "board.torvex.example"
    "The name with which the board's mail client greets the mail server.")
foreach(number RANGE 1 7)
    torvex_setting(TORVEX_SUPPORT_MAILBOX_${number} SupportMailbox${number} std::string_view
        "support${number}@torvex.example" "Support address ${number}, to which the support form sends by language or country.")
endforeach()
torvex_setting(TORVEX_SUPPORT_MAILBOX_DEFAULT DefaultSupportMailbox std::string_view "support1@torvex.example"
    "Where the support form sends when neither the language nor the country names a support address.")

torvex_setting(TORVEX_EP_SCRAMBLE_FIRST EpScrambleFirst u64 0x5A3C96E1F00F7B2D
    "Scrambles the first key of \"Ep\". The management engine's drivers that read \"Ep\" must use the same value.")
torvex_setting(TORVEX_EP_SCRAMBLE_SECOND EpScrambleSecond u64 0xC3A5F00D1E2B4C69
    "Scrambles the second key of \"Ep\". The management engine's drivers that read \"Ep\" must use the same value.")

torvex_setting(TORVEX_KNOWN_CERTIFICATE_FIRST KnownCertificateFirst std::string_view
    "7BEC39AEA16CD1EAF088E5316BAA82672006225094ACF5EA8AD50A0EE68EE1CD"
    "SHA-256 of a certificate that the Secure Boot pages report as known, in hex.")
torvex_setting(TORVEX_KNOWN_CERTIFICATE_SECOND KnownCertificateSecond std::string_view
    "88508EEEEF72F95E1EE6C64A6E8A20D96E1E25405E9D0AF6F0355DA6BBA52422"
    "SHA-256 of the second certificate that the Secure Boot pages report as known, in hex.")

file(CONFIGURE OUTPUT ${TORVEX_GENERATED}/BuildSettings.h @ONLY CONTENT [[
// Generated from cmake/Settings.cmake.
#pragma once

#include <string_view>

#include "uefi/Types.h"

namespace BuildSettings {
@TORVEX_SETTINGS@}
]])
