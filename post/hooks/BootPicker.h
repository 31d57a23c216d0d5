// The graphical boot-device picker: the favourite boot devices as a row of large icons with their names on a
// full-screen page of its own, with an optional countdown, shown just before the POST flow boots. It has its own
// small screen (graphics context, background, fonts and text mode) rather than the setup screen.
#pragma once

#include <atomic>
#include <span>

#include "core/support/Event.h"
#include "core/support/Strings.h"
#include "render/Layer.h"
#include "ui/ObjectBase.h"

struct PickerDevice {
    u8 kind;
    String name;
};

// Shows the devices with a countdown of `seconds` (0 for none) and the highlight on `defaultIndex`; the chosen index,
// or one not below the count when the picker could not be shown.
u16 RunBootPicker(std::span<const PickerDevice> devices, u8 seconds, u8 defaultIndex);

class BootPickerWindow;
// The picker on the screen, while one is.
const BootPickerWindow* ActiveBootPicker();

// The window of the picker. It owns every layer it queues.
class BootPickerWindow : public ObjectBase {
public:
    static constexpr i32 ColumnWidth = 197;
    static constexpr i32 IconTop = 250;
    static constexpr usize VisiblePlaces = 4;

    BootPickerWindow(std::span<const PickerDevice> devices, u8 seconds, u8 defaultIndex);
    ~BootPickerWindow() override;

    EFI_STATUS Initialize();
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;

    u16 chosen;
    u16 focus;
    u16 firstVisible = 0;
    u16 lastVisible = VisiblePlaces - 1;

    // The countdown's one-second timer only counts; the window shows the new value at the next tick of its loop.
    // Without a timer there is no countdown: the picker waits for a choice.
    void StartCountdown();
    void CountdownSecond();
    // Stops it for good: the timer is closed and the line says no more.
    void StopCountdown();
    u8 SecondsLeft() const { return secondsLeft_.load(); }
    bool CountingDown() const { return countdown_; }
    i32 LeftMargin() const;

private:
    struct Place {
        u8 kind = 0;
        String name;
        std::unique_ptr<Layer> icon;
    };
    struct Icon {
        PixelImage pixels;
        bool hasAlpha = false;
    };

    u16 Count() const { return static_cast<u16>(places_.size()); }
    u16 Visible() const { return static_cast<u16>(std::min<usize>(places_.size(), VisiblePlaces)); }
    void ScrollToFocus();
    EFI_STATUS DrawNames();
    EFI_STATUS DrawTitle();
    EFI_STATUS DrawCountdown();
    void ShowArrows();
    EFI_STATUS HandlePointer(ActionObject& action);

    std::vector<Place> places_;
    std::array<Icon, 4> icons_;
    bool arrows_ = false;
    u16 leftClicks_ = 0;
    u16 rightClicks_ = 0;
    bool leftHover_ = false;
    bool rightHover_ = false;
    std::unique_ptr<Layer> leftArrow_;
    std::unique_ptr<Layer> leftArrowPressed_;
    std::unique_ptr<Layer> rightArrow_;
    std::unique_ptr<Layer> rightArrowPressed_;
    std::unique_ptr<Layer> focusFrame_;
    std::unique_ptr<Layer> names_;
    std::unique_ptr<Layer> title_;
    std::unique_ptr<Layer> countdownLine_;
    bool countdown_ = false;
    Event countdownTimer_;
    std::atomic<u8> secondsLeft_;
    u8 secondsShown_;
    bool bootingNowShown_ = false;
};
