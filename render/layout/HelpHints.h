// The two small users of the layout table's metrics beside the screens' own: the size of a message box, from its
// texts, and the QR code with its hint beside the help text.
#pragma once

#include <functional>
#include <vector>

#include "core/support/Strings.h"
#include "uefi/Status.h"

// What sizing a message box needs of it: its texts, the box's font and its body's.
struct MessageBoxText {
    HiiHandle package = nullptr;
    StringId title = 0;  // 0 or 0xFFFF for none, as for the message.
    StringId message = 0;
    u16 fontWidth = 0;
    u16 fontHeight = 0;
    u16 bodyFontWidth = 0;
    u16 bodyFontHeight = 0;
};

struct MessageBoxSize {
    i32 width = 0;
    i32 height = 0;
    i32 bodyWidth = 0;
    i32 bodyHeight = 0;
};

// The body is as wide as the title or the widest line of the message, and as high as the body says it is for that
// width; the box adds the layout's margins, is never wider than the screen allows nor narrower than the layout's
// least width, and is as high as it needs.
MessageBoxSize SizeMessageBox(const MessageBoxText& text, const std::function<i32(i32 bodyWidth)>& bodyHeight);

// The lines of a message: each ended by a run of CR and LF characters, or by the end.
std::vector<StringView> MessageLines(StringView message);

// Shows the QR code and its hint beside the help text; both layers are made at the first call and only redrawn at
// later ones. The status of making the QR code's layer the first time, EFI_SUCCESS later.
EFI_STATUS ShowQrCodeHint();
// Frees both layers, when the screen closes.
void ReleaseQrCodeHint();
