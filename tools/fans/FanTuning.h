// FAN-Vorda Tuning: the page on which the user sets, for each fan header, its mode, the temperature that it follows
// and, in Customize, its curve of five points, dragged with the mouse or moved with the keys; "All Fans Setting"
// sets mode and source of every fan at once. Other drivers open it through FanTuningToolProtocol.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "ActionCode.h"
#include "render/Layer.h"
#include "render/Pixels.h"
#include "tools/fans/FanPageLayout.h"
#include "tools/fans/FanSettingsModel.h"
#include "ui/dialogs/ToolWindow.h"
#include "ui/widgets/Button.h"

struct FanTuningToolProtocol {
    static constexpr Guid Id = "DAF5E4F9-5FF7-47A6-B17D-569EAEDB619F"_guid;

    EFI_STATUS(EFIAPI* RunFanTuningPage)();
};

enum class FanFocus : u32 {
    None = 0,
    Tabs = 1,
    Modes = 2,
    Sources = 3,
    Points = 4,
    Held = 5,
    Discard = 11,
    Apply = 12,
    Exit = 13,
};

inline constexpr u16 NoFanIndex = 0xFFFF;

class FanTuningPage : public PopupWindow {
public:
    FanTuningPage() = default;
    ~FanTuningPage() override;

    using PopupWindow::Initialize;
    // Reads the fans and "Setup": its status when either fails, and the page is not shown.
    EFI_STATUS Initialize();
    EFI_STATUS Draw() override;
    // EFI_ABORTED closes the page, after it stored what was applied.
    EFI_STATUS HandleAction(ActionObject& action) override;

    // Asks about unapplied changes; EFI_ABORTED when the page may close, having stored the applied blocks.
    EFI_STATUS ConfirmFanPageExit();
    void SwitchFanTab(usize tab);

    FanSettingsModel model;
    FanCurveEditor editor;
    const FanPageLayout* layout = nullptr;
    usize currentFan = 0;
    FanFocus focusArea = FanFocus::Tabs;
    u16 focusedTab = 0;
    u16 focusedPoint = NoFanIndex;
    u16 heldPoint = NoFanIndex;
    u16 draggedPoint = NoFanIndex;
    std::array<u8, FanHandleCount> ranks{0, 1, 2, 3, 4};  // Drawn in this order; the last is on top.

    FanTuningEntry& Current() { return model.entries[currentFan]; }
    // Where the controls are.
    Rect TabRect(usize tab) const;
    Rect ModeRect(FanMode mode) const;
    Rect SourceRect(usize source) const;
    Rect ActionRect(FanFocus button) const;

private:
    void Layout();
    bool ModeShown(FanMode mode) const { return mode != FanMode::Customize || currentFan != 0; }
    bool SourcesShown() { return Current().HasSource() && Current().Mode() != FanMode::FullSpeed; }
    bool Changed() { return Current().changed; }
    void RecomputeChanged() { Current().changed = model.IsChanged(currentFan); }
    void PlaceHandles();
    void RaiseHandle(u16 k);
    void UpRule();
    void DownRule();
    void EnterPoints();
    void Discard();
    void ApplyCurrent();

    EFI_STATUS HandleKey(ActionCode code);
    EFI_STATUS HandlePointer(ActionObject& action, ActionCode code);
    EFI_STATUS HandleHandles(ActionObject& action, ActionCode code);
    EFI_STATUS MoveHeld(ActionCode code);
    void PointTo(const Rect& rect, i32 dx, i32 dy);
    void PointAtFocus();

    // What does not change: drawn into the window's layer below the title band, once.
    EFI_STATUS BuildStatic(i32 band);
    void DrawCurve(Surface graph, const FanCurvePixels& pixels, u32 colour) const;
    // What changes with the page's state, into `page`, whose first row is the window's row `top`.
    void DrawDynamic(Surface page, i32 top);
    Rect PlotRect() const;
    i32 PointBoxHeight() const;
    // The window's rows that DrawDynamic may draw into: the graph and the point boxes, below the title band.
    Rect ChangingRows(i32 band) const;
    // The page's buttons, made on its first draw; one that cannot be made is left out.
    void CreateControls();
    void CreateHandle(u16 k);
    // Gives each button the look of the page's state and draws it; the buttons that the entry does not offer go.
    void ShowControls();
    // The handle buttons stand where the curve's handles are.
    void SyncHandles();
    bool OnHandle(u16 k, i32 px, i32 py) const;
    void ChooseMode(FanMode mode);
    void ChooseSource(u16 source);

    i32 Left() const { return x; }
    i32 Top() const { return y; }
    u16 tabFont_ = 18;
    u16 modeFont_ = 23;
    u16 sourceFont_ = 18;
    u16 handleSize_ = 18;
    u16 tabWidth_ = 0;
    u16 tabHeight_ = 0;
    u16 modeWidth_ = 0;
    u16 sourceWidth_ = 0;
    u16 sourceHeight_ = 0;
    u16 actionWidth_ = 0;
    u16 actionHeight_ = 0;
    u16 boxWidth_ = 0;
    std::array<String, FanModeCount> modeLabels_;
    std::array<String, 2> sourceLabels_;
    std::array<String, 3> actionLabels_;  // Discard, Apply, Exit.
    bool staticBuilt_ = false;
    std::unique_ptr<Layer> content_;
    bool painted_ = false;
    bool exitRequested_ = false;  // Set by Exit's callback.
    i32 pointerX_ = -1;           // Where the pointer was last seen.
    i32 pointerY_ = -1;
    std::vector<std::unique_ptr<ButtonControl>> tabButtons_;
    std::array<std::unique_ptr<ButtonControl>, FanModeCount> modeButtons_;  // By mode.
    std::array<std::unique_ptr<ButtonControl>, 2> sourceButtons_;
    std::array<std::unique_ptr<ButtonControl>, FanHandleCount> handleButtons_;
    std::array<std::unique_ptr<ButtonControl>, 3> actionButtons_;  // Discard, Apply, Exit.
};

EFI_STATUS RunFanTuningPage();
// A member of the hook point before the first user interface: installs the tool's protocol unless some driver did.
EFI_STATUS InstallFanTuningTool();
