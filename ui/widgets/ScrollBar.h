// The vertical scroll bar of list boxes, popup lists, text blocks, drop-down lists and dialogs: two arrow buttons, a
// tiled track and a tiled thumb whose size and place follow the three numbers that the owner writes before each Draw.
// It scrolls nothing itself: arrow presses, clicks in the track and drags of the thumb go to the owner as a
// ScrollReport, and the owner moves its window and writes the numbers back.
#pragma once

#include <functional>
#include <memory>

#include "ui/widgets/Button.h"

enum class ScrollCode : u16 {
    ArrowUp = 1,    // No value.
    ArrowDown = 2,  // No value.
    // A click in the track above the thumb (the value is the click's row in the track), or the thumb dragged upwards
    // (the value is its new top row in the track).
    Up = 3,
    // Below the thumb likewise, or dragged downwards (the value is the thumb's new bottom row in the track).
    Down = 4,
    // A drag held at an end: the thumb's bottom row in the track, its height at the top end and trackLength - 2 at
    // the bottom end.
    AtEnd = 6,
};

struct ScrollReport {
    ScrollCode code;
    u16 value = 0;

    friend constexpr bool operator==(const ScrollReport&, const ScrollReport&) = default;
};

class ScrollBarControl : public ControlBase {
public:
    using ReportCallback = std::function<void(ScrollBarControl& bar, const ScrollReport& report)>;

    // The arrow buttons are made with the bar.
    static Result<std::unique_ptr<ScrollBarControl>> Create();
    ~ScrollBarControl() override;

    // Gives the arrows their images and loads the images that every bar of the screen shares; returns the down
    // arrow's Initialize status.
    EFI_STATUS Initialize(const SetupControlRecord* record) override;
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;
    EFI_STATUS SetFocus(bool on) override;
    EFI_STATUS SetPosition(u16 x, u16 y) override;
    EFI_STATUS SetDimensions(u16 width, u16 height) override;

    void SetCallback(ReportCallback callback) { report_ = std::move(callback); }

    // Written by the owner before each Draw. A total below 1 counts as 1, and rows outside 0..total as the nearest
    // end, so that a list without rows still draws a whole thumb.
    i16 firstVisible = 0;
    i16 lastVisible = 0;
    i16 total = 1;

    u16 ArrowHeight() const { return arrowHeight_; }
    i16 TrackTop() const { return trackTop_; }
    u16 TrackLength() const { return trackLength_; }
    i16 TrackBottom() const { return trackBottom_; }
    Rect Thumb() const { return {thumbX_, thumbY_, thumbWidth_, thumbHeight_}; }
    bool Dragging() const { return dragging_; }
    bool PointerOverThumb() const { return pointerOverThumb_; }
    // A key ends a drag; a pointer that left the owner's frame takes the thumb's highlight with it.
    void EndDrag() { dragging_ = false; }
    void ClearThumbHighlight()
    {
        pointerOverThumb_ = false;
        drawn = false;
    }
    ButtonControl& UpButton() { return *up_; }
    ButtonControl& DownButton() { return *down_; }

private:
    ScrollBarControl() = default;
    void PlaceTrack();
    void PlaceDownButton();
    void UpdateThumb();
    void Report(ScrollCode code, u16 value = 0);
    i32 TileWidth() const;

    std::unique_ptr<ButtonControl> up_;
    std::unique_ptr<ButtonControl> down_;
    ReportCallback report_;
    u16 arrowHeight_ = 0;
    i16 trackTop_ = 0;
    u16 trackLength_ = 0;
    i16 trackBottom_ = 0;
    i32 thumbX_ = 0;
    i32 thumbY_ = 0;
    i32 thumbWidth_ = 0;
    i32 thumbHeight_ = 0;
    bool dragging_ = false;
    i32 lastPointerY_ = 0;
    i32 grabOffset_ = 0;
    bool pointerOverThumb_ = false;
};

// The width of a popup's scroll bar in the screen's layout; 25 pixels while no screen has one.
u16 PopupScrollBarWidth();
