// The one floating help box of the setup screens: a filled box of wrapped text at the bottom of the help frame, put
// up with a text (a value that was adjusted, say), fully visible while the pointer is over it, and otherwise fading
// out on the timer actions of the loop that offers them to it.
#pragma once

#include <memory>

#include "core/support/Strings.h"
#include "render/Layer.h"
#include "ui/ControlBase.h"

class GraphicsContext;

class HelpBubble : public ControlBase {
public:
    HelpBubble() = default;
    ~HelpBubble() override;

    // Both layers, queued with the text over the box.
    EFI_STATUS Initialize(const SetupControlRecord* record) override;
    // EFI_UNSUPPORTED without a text.
    EFI_STATUS Draw() override;
    // A timer action fades the bubble by a step; the pointer over it makes it opaque again.
    EFI_STATUS HandleAction(ActionObject& action) override;
    EFI_STATUS SetPosition(u16 newX, u16 newY) override;

    // Shows the text opaque, and waits before fading it again.
    void SetText(StringView newText);
    bool HasText() const { return !text_.empty(); }
    const Layer* BoxLayer() const { return box_.get(); }
    const Layer* TextLayer() const { return textLayer_.get(); }

    u16 fontWidth = 0;
    u16 fontHeight = 0;

private:
    String text_;
    u8 fadeArmed_ = 0;
    u8 fadeDelay_ = 0;
    std::unique_ptr<Layer> box_;
    std::unique_ptr<Layer> textLayer_;
};

// Puts the text up in the bubble of the open screen, which is made at the first call on each screen. EFI_NOT_READY
// without a screen.
EFI_STATUS ShowHelpBubble(StringView text);
// The bubble of the open screen, for the page that draws it and offers it the timer actions; null when none was
// shown on it.
HelpBubble* ShownHelpBubble();
// When the screen closes.
void ReleaseHelpBubble();
// At a new load of the image: the bubble of an earlier load's screen is dropped with that load's memory.
void ForgetHelpBubble();
