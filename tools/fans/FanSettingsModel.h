// The fan tuning page's working records, one for "All Fans Setting" and one for each fan of the fan service: the
// mode, source and Customize curve being edited beside the block that was read from "Setup" and that Apply
// updates. Closing the page writes the applied blocks back into the form browser's working copy of "Setup", so that
// they reach NVRAM only when setup saves.
#pragma once

#include <vector>

#include "core/support/Strings.h"
#include "platform/FanInfo.h"
#include "tools/fans/FanCurve.h"

struct FanTuningEntry {
    u8 source = 0;
    u8 sourceCount = 0;
    StringId nameId = 0;
    String name;
    u8 mode = 0;
    i16 focusedMode = -1;
    FanCurveValues points{};  // The Customize curve being edited.
    std::array<FanCurvePixels, FanModeCount> curvePixels{};
    FanCurveValues savedPoints{};
    FanCurvePixels savedPixels{};
    bool changed = false;
    bool sourceClicked = false;
    u16 focusedSource = 0xFFFF;
    FanLimits limits;
    FanSettings saved{};  // What closing the page writes.
    u16 setupOffset = 0;

    bool HasSource() const { return sourceCount > 0; }
    FanMode Mode() const { return static_cast<FanMode>(mode); }
};

class FanSettingsModel {
public:
    // Reads the fans and "Setup". The fan service's status when it is missing, the read's when "Setup" cannot be
    // read; nothing is loaded then.
    EFI_STATUS Load(const FanCurveEditor& editor);
    // Writes every fan's applied block into the working copy of "Setup"; bytes that a block does not use, and
    // every other byte, stay as read.
    EFI_STATUS Store() const;

    bool IsChanged(usize index) const;
    // Apply on a fan saves its edits; on "All Fans Setting" it gives every fan its mode and, where the fan has one,
    // its source, and leaves their curves.
    void Apply(usize index);
    // Back to what was saved.
    void Revert(usize index);

    bool IsFan(usize index) const { return index > 0 && index < entries.size(); }

    std::vector<FanTuningEntry> entries;  // "All Fans Setting" first.
    HiiHandle names = nullptr;

private:
    void LoadCurves(FanTuningEntry& entry, const FanCurveEditor& editor, const FanPresetCurve* presets,
                    const FanSettings* block) const;
    void ApplyAll();
};

// The Customize curve's shape as a block keeps it, and back.
FanCurveShape ShapeOfBlock(const FanSettings& block);
FanCurveShape ShapeOfPoints(const FanCurveValues& points);
