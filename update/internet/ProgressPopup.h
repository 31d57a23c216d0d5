// A box with a progress bar that a tool holds while it works: opened with its first message, moved on without
// waiting for anything, and closed by its owner. While no graphical screen is open it stands on one of its own.
#pragma once

#include <algorithm>
#include <memory>

#include "core/support/Pool.h"
#include "render/Layer.h"
#include "ui/dialogs/BoxScreen.h"
#include "ui/dialogs/MessageBox.h"

class ProgressPopup {
public:
    ~ProgressPopup() { Close(); }

    void Show(StringView title, StringView message, u32 percent)
    {
        if (!box_) {
            auto screen = TryMake<BoxScreen>();
            auto box = TryMake<MessageBoxWindow>();
            if (!screen || Failed((*screen)->Status()) || !box || Failed((*box)->Initialize(title, message)) ||
                Failed((*box)->SetType(static_cast<u8>(MessageBoxType::Progress))))
                return;
            screen_ = std::move(*screen);
            box_ = std::move(*box);
        } else {
            box_->SetMessage(message);
        }
        SetPercent(percent);
    }
    void SetPercent(u32 percent)
    {
        if (!box_)
            return;
        box_->SetProgress(100, std::min(percent, 100u));
        box_->Draw();
        FlushLayers();
    }
    void Close()
    {
        box_.reset();
        screen_.reset();
    }

private:
    std::unique_ptr<BoxScreen> screen_;
    std::unique_ptr<MessageBoxWindow> box_;
};
