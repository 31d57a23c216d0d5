// The board maker's logo screen: the logo variant of the language and the machine, the OEM badging images, a corner
// image whose background is kept so that it can be erased before an image starts, and the banner line with the hint
// to the setup and boot-menu keys. The drawn logo is published for the operating system as the boot graphics table.
#pragma once

#include "core/support/Pool.h"
#include "core/support/Strings.h"

// The logo file's raw sections: the logo of a variant at its number, its corner image behind it.
enum class LogoVariant : u32 {
    Default = 0,
    SimplifiedChinese = 2,
    Configuration = 4,  // For the processors and memory kits that the board maker marks.
};

// Attached to the logo hook point.
void ShowPostLogo();
LogoVariant ChooseLogoVariant();
// The raw section of that instance of the logo file, from the first volume that has it.
Result<Buffer> LoadLogoSection(u32 instance);
void ShowLogoCorner(LogoVariant variant);
struct OemBadgingProtocol;
// Every image that the badging service gives, each where it says; only the first may change the display's mode.
// False when one of them could not be drawn.
bool DrawBadgingImages(OemBadgingProtocol& badging, bool firstMayChangeMode);
// Attached before an EFI image starts: the corner image goes, its background comes back.
EFI_STATUS RestoreLogoCorner();

// The area drawn while tracking was on, captured as a BMP and published as the boot graphics table.
void PublishDrawnLogoBgrt();

// Takes the corner's background and the table's picture away, as when the driver leaves.
void WithdrawPostLogo();
// Drops what an earlier load of the driver kept, without giving it back to a firmware that is gone.
void ForgetPostLogo();

// Attached to the consoles-ready hook point: the board's line and, unless a CMOS warning is pending, the hint to the
// setup and boot-menu keys, once per boot. Never asks for the screen to be put back.
bool ShowPostBanner();
// The banner's lines, for whoever prints them.
std::vector<String> PostBannerLines();
