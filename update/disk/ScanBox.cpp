#include "update/disk/ScanBox.h"

#include "core/support/HiiStrings.h"
#include "strings/FirmwareUpdate.h"

namespace {

constexpr usize ShownWhole = 46;
constexpr usize ShortenedLength = 47;

HeldBox* shownBox = nullptr;

}  // namespace

ScanBox::ScanBox()
{
    // The box keeps its size as the paths change: it is made for the longest.
    if (Failed(held_.Open(LoadHiiString(Str::DovraFlash), String(ShortenedLength, u' '), MessageBoxType::Plain)) ||
        Failed(held_.Draw())) {
        held_.Close();
        return;
    }
    shownBox = &held_;
}

ScanBox::~ScanBox()
{
    shownBox = nullptr;
}

std::optional<String> ShortenScanPath(const String& path)
{
    const usize length = path.size();
    if (length <= ShownWhole)
        return path;
    const usize slash = path.rfind(u'\\');
    if (slash == String::npos || slash < length - ShownWhole)
        return std::nullopt;
    const usize kept = slash + ShortenedLength - length;  // At least 1.
    String text = kept > 3 ? path.substr(0, kept - 3) : String();
    text.append(std::min<usize>(kept, 3), u'.');
    text.append(path, slash);
    return text;
}

void ShowScanPath(const String& path)
{
    if (!shownBox)
        return;
    const auto text = ShortenScanPath(path);
    if (!text)
        return;
    shownBox->Box()->SetMessage(*text);
    static_cast<void>(shownBox->Draw());
}
