// The base of the system browser's items: one hot area on the board picture or on an enlarged region, which finds
// its device when the browser opens, shows the device's picture while it is there, and describes it in up to three
// lines while the pointer is over it or TAB chose it. Under the text dump the same drawing collects the lines into
// the "System Configuration:" text instead.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "core/support/Format.h"
#include "core/support/Strings.h"
#include "render/Layer.h"
#include "tools/browser/BrowserLayout.h"
#include "ui/ControlBase.h"

class SystemBrowserPage;

class BrowserItem : public ControlBase {
public:
    BrowserItem() = default;
    ~BrowserItem() override;

    using ControlBase::Initialize;
    // Looks for the device: EFI_SUCCESS when it is there, an error when not, which lets a later row of the same
    // place take it.
    virtual EFI_STATUS Initialize(SystemBrowserPage& page) = 0;
    // The picture when the device is there, the description while focused, then the highlight.
    EFI_STATUS Draw() override;
    // The hover test.
    EFI_STATUS HandleAction(ActionObject& action) override;
    EFI_STATUS SetFocus(bool on) override { return StoreFocus(on); }
    // Description, picture and video-port items describe no device, and are left out of the text.
    virtual bool InTextDump() const { return true; }
    // Whether TAB passes over the item on an enlarged region.
    virtual bool IsRegionLink() const { return false; }

    // The outline that marks the item, in the text dump nothing.
    void DrawHighlight();

    // Copied from the item's row of the board device table.
    u64 locator1 = 0;
    u64 locator2 = 0;
    u64 locator3 = 0;
    u64 presence = 0;
    u64 further = 0;
    StringId label = 0;
    Guid picture{};
    u8 page = 0;
    u8 refreshCountdown = 0;
    bool present = false;

protected:
    // EFI_SUCCESS when the pointer is inside or the focus changed; EFI_UNSUPPORTED otherwise and for other actions.
    EFI_STATUS HoverTest(ActionObject& action);
    // Shows the item's picture at (x, y): made and queued the first time, later only marked dirty.
    EFI_STATUS ShowPicture(i32 pictureX, i32 pictureY);
    EFI_STATUS ShowPicture() { return ShowPicture(x, y); }
    // The label's text, or an empty one for label 0.
    String LabelText() const;
    // A description line, cut to the layout's line length.
    template <typename... Args>
    static String Line(StringView format, const Args&... arguments);
    // Counts a tick action down; true when the countdown ran out, which reloads it.
    bool CountTick(ActionObject& action, u8 reload);

    std::unique_ptr<Layer> pictureLayer_;
};

// The lines of the focused item's description: drawn under the board picture, or appended to the text dump.
void AddItemText(const String* line1, const String* line2 = nullptr, const String* line3 = nullptr);
// The same for lines that may be empty, which are skipped like missing ones.
void AddItemLines(const std::array<String, 3>& lines);
// A layer of the board's dark glass behind an enlarged region: made the first time, later only marked dirty.
EFI_STATUS CreateTranslucentPanel(i32 x, i32 y, i32 width, i32 height, std::unique_ptr<Layer>& layer);

// A label's blanks of the same length, under which a description's later lines start.
String BlankLabel(StringView label);

// A text of another driver's, which need not be terminated within `limit` characters.
inline std::string_view BoundedText(const char* text, usize limit)
{
    if (!text)
        return {};
    usize length = 0;
    while (length < limit && text[length] != '\0')
        ++length;
    return {text, length};
}

// The text dump: set while the "System Configuration:" text is collected.
struct BrowserTextDump {
    bool active = false;
    String text;
};
BrowserTextDump& TextDump();

template <typename... Args>
String BrowserItem::Line(StringView format, const Args&... arguments)
{
    return FormatString(CurrentBrowserLayout().lineLength, format, arguments...);
}
