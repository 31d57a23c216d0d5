#include "update/disk/ScanBox.h"

#include "core/support/HiiStrings.h"
#include "render/Layer.h"
#include "strings/FirmwareUpdate.h"
#include "ui/dialogs/BoxScreen.h"
#include "ui/dialogs/MessageBox.h"

namespace {

constexpr usize ShownWhole = 46;
constexpr usize ShortenedLength = 47;

MessageBoxWindow* shownBox = nullptr;

}  // namespace

ScanBox::ScanBox()
{
    auto screen = TryMake<BoxScreen>();
    if (!screen || Failed((*screen)->Status()))
        return;
    auto box = TryMake<MessageBoxWindow>();
    // The box keeps its size as the paths change: it is made for the longest.
    if (!box || Failed((*box)->Initialize(LoadHiiString(Str::DovraFlash), String(ShortenedLength, u' '))))
        return;
    (*box)->SetStyle((*box)->style & ~WindowStyle::CloseButton);
    if (Failed((*box)->SetType(u8(MessageBoxType::Plain))) || Failed((*box)->Draw()))
        return;
    FlushLayers();
    screen_ = std::move(*screen);
    box_ = std::move(*box);
    shownBox = box_.get();
}

ScanBox::~ScanBox()
{
    shownBox = nullptr;
    box_.reset();
    screen_.reset();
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
    shownBox->SetMessage(*text);
    if (Succeeded(shownBox->Draw()))
        FlushLayers();
}
