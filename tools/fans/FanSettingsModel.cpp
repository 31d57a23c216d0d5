#include "tools/fans/FanSettingsModel.h"

#include <algorithm>
#include <cstring>

#include "core/forms/CallbackContext.h"
#include "core/setup/FormBrowser.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "strings/FanTuning.h"

namespace {

// The count is kept with "All Fans Setting" in a byte.
constexpr u8 MaxFans = 254;
// A list of the service's that does not end within this is cut here.
constexpr usize ExcludedListLimit = 256;
constexpr u8 MaxSources = 2;

std::vector<u16> ReadExcludedList(const u16* list)
{
    std::vector<u16> values;
    for (usize i = 0; list && i < ExcludedListLimit && list[i] != FanListEnd; ++i)
        values.push_back(list[i]);
    return values;
}

Result<Buffer> ReadSetup()
{
    const DriverCallFlag open(DriverCalls().callbackAllowed);
    Buffer setup = TRY(ReadBrowserVariable(SetupVariableGuid, u"Setup"));
    if (setup.size() != sizeof(SetupVariable))
        return Error(EFI_BAD_BUFFER_SIZE);
    return setup;
}

bool BlockFits(u16 offset)
{
    return usize{offset} + sizeof(FanSettings) <= sizeof(SetupVariable);
}

FanCurveShape PresetShape(const FanPresetCurve& preset)
{
    return {.temperatures = preset.temperatures, .duties = preset.duties};
}

}  // namespace

FanCurveShape ShapeOfBlock(const FanSettings& block)
{
    FanCurveShape shape{.temperatures = block.temperatures, .duties = block.duties};
    // A value past the graph is the stored block's fault; the curve stays on the graph.
    for (u8& t : shape.temperatures)
        t = std::min<u8>(t, 100);
    for (u8& d : shape.duties)
        d = std::min<u8>(d, 100);
    return shape;
}

FanCurveShape ShapeOfPoints(const FanCurveValues& points)
{
    return {.temperatures = {points[1].temperature, points[2].temperature, points[3].temperature, points[4].temperature,
                             points[6].temperature},
            .duties = {points[1].duty, points[2].duty, points[3].duty, points[4].duty}};
}

void FanSettingsModel::LoadCurves(FanTuningEntry& entry, const FanCurveEditor& editor, const FanPresetCurve* presets,
                                  const FanSettings* block) const
{
    const FanCurveShape fullSpeed{.temperatures = {0, 0, 0, 0, 0}, .duties = {100, 100, 100, 100}};
    entry.curvePixels[usize(FanMode::FullSpeed)] = editor.PixelsOf(fullSpeed);
    if (presets) {
        entry.curvePixels[usize(FanMode::Silent)] = editor.PixelsOf(PresetShape(presets[0]));
        entry.curvePixels[usize(FanMode::Standard)] = editor.PixelsOf(PresetShape(presets[1]));
        entry.curvePixels[usize(FanMode::Performance)] = editor.PixelsOf(PresetShape(presets[2]));
    }
    if (block) {
        const FanCurveShape custom = ShapeOfBlock(*block);
        entry.points = FanCurveEditor::ValuesOf(custom);
        entry.curvePixels[usize(FanMode::Customize)] = editor.PixelsOf(custom);
    }
    entry.savedPoints = entry.points;
    entry.savedPixels = entry.curvePixels[usize(FanMode::Customize)];
}

EFI_STATUS FanSettingsModel::Load(const FanCurveEditor& editor)
{
    const auto* service = TRY(LocateProtocol<FanInfoProtocol>());
    if (!service->GetFanList)
        return EFI_UNSUPPORTED;
    u8 count = 0;
    const FanDescriptor* list = nullptr;
    TRY(service->GetFanList(&count, &list));
    if (!list)
        count = 0;
    count = std::min(count, MaxFans);
    names = service->names;
    const Buffer setup = TRY(ReadSetup());

    entries.assign(usize{count} + 1, FanTuningEntry());
    FanTuningEntry& all = entries[0];
    all.mode = all.source = NoFanChoice;
    all.saved.mode = all.saved.source = NoFanChoice;
    all.nameId = Str::FanAllFans;
    all.name = LoadHiiString(Str::FanAllFans);
    for (u8 i = 0; i < count; ++i) {
        const FanDescriptor descriptor = list[i];  // A copy: the record is packed.
        FanTuningEntry& entry = entries[usize{i} + 1];
        entry.setupOffset = descriptor.setupOffset;
        if (BlockFits(entry.setupOffset))
            std::memcpy(&entry.saved, setup.data() + entry.setupOffset, sizeof(FanSettings));
        // What "Setup" holds is shown only within the page's choices; the block itself stays as read.
        entry.mode = entry.saved.mode < FanModeCount ? entry.saved.mode : u8(FanMode::Standard);
        entry.source = entry.saved.source < MaxSources ? entry.saved.source : 0;
        entry.sourceCount = std::min(u8{descriptor.sourceCount}, MaxSources);
        entry.nameId = descriptor.nameId;
        if (entry.nameId != NoFanName)
            entry.name = LoadHiiString(names, entry.nameId);
        entry.limits = {.maxTemperature = std::min(u16{descriptor.maxTemperature}, u16{100}),
                        .minTemperatureP5 = std::min(u16{descriptor.minTemperatureP5}, u16{100}),
                        .excludedTemperatures = ReadExcludedList(descriptor.excludedTemperatures),
                        .excludedDuties = ReadExcludedList(descriptor.excludedDuties)};
        LoadCurves(entry, editor, descriptor.presets, &entry.saved);
        all.sourceCount = std::max(all.sourceCount, entry.sourceCount);
    }
    LoadCurves(all, editor, count > 0 ? static_cast<const FanPresetCurve*>(list[0].presets) : nullptr, nullptr);
    return EFI_SUCCESS;
}

bool FanSettingsModel::IsChanged(usize index) const
{
    if (index >= entries.size())
        return false;
    const FanTuningEntry& entry = entries[index];
    if (entry.mode != entry.saved.mode)
        return true;
    // Only what Apply would save counts as a change.
    const bool sourceSaved = entry.Mode() != FanMode::FullSpeed && entry.HasSource();
    if (sourceSaved && entry.source != entry.saved.source)
        return true;
    if (!IsFan(index) || entry.saved.mode != u8(FanMode::Customize))
        return false;
    const FanCurveShape edited = ShapeOfPoints(entry.points);
    return edited.temperatures != entry.saved.temperatures || edited.duties != entry.saved.duties;
}

void FanSettingsModel::Apply(usize index)
{
    if (index == 0) {
        ApplyAll();
        return;
    }
    if (!IsFan(index))
        return;
    FanTuningEntry& entry = entries[index];
    entry.saved.mode = entry.mode;
    if (entry.Mode() != FanMode::FullSpeed && entry.HasSource())
        entry.saved.source = entry.source;
    if (entry.Mode() == FanMode::Customize) {
        const FanCurveShape shape = ShapeOfPoints(entry.points);
        entry.saved.temperatures = shape.temperatures;
        entry.saved.duties = shape.duties;
        entry.savedPoints = entry.points;
        entry.savedPixels = entry.curvePixels[usize(FanMode::Customize)];
    }
    entry.changed = false;
}

void FanSettingsModel::ApplyAll()
{
    const FanTuningEntry all = entries.front();
    if (all.mode == NoFanChoice)
        return;
    for (FanTuningEntry& entry : entries) {
        entry.saved.mode = all.mode;
        entry.mode = all.mode;
        // A fan without a source keeps the byte that it has.
        if (all.source != NoFanChoice && entry.HasSource()) {
            if (all.Mode() != FanMode::FullSpeed)
                entry.saved.source = all.source;
            entry.source = all.source;
        }
        entry.changed = false;
    }
}

void FanSettingsModel::Revert(usize index)
{
    if (index >= entries.size())
        return;
    FanTuningEntry& entry = entries[index];
    entry.mode = index == 0 || entry.saved.mode < FanModeCount ? entry.saved.mode : u8(FanMode::Standard);
    entry.source = index == 0 || entry.saved.source < MaxSources ? entry.saved.source : 0;
    if (IsFan(index)) {
        entry.points = entry.savedPoints;
        entry.curvePixels[usize(FanMode::Customize)] = entry.savedPixels;
    }
    entry.changed = false;
}

EFI_STATUS FanSettingsModel::Store() const
{
    Buffer setup = TRY(ReadSetup());
    for (usize index = 1; index < entries.size(); ++index) {
        const FanTuningEntry& entry = entries[index];
        if (!BlockFits(entry.setupOffset))
            continue;
        FanSettings block;
        std::memcpy(&block, setup.data() + entry.setupOffset, sizeof(block));
        block.mode = entry.saved.mode;
        if (entry.saved.mode != u8(FanMode::FullSpeed) && entry.HasSource())
            block.source = entry.saved.source;
        if (entry.saved.mode == u8(FanMode::Customize)) {
            block.temperatures = entry.saved.temperatures;
            block.duties = entry.saved.duties;
        }
        std::memcpy(setup.data() + entry.setupOffset, &block, sizeof(block));
    }
    const DriverCallFlag open(DriverCalls().callbackAllowed);
    return WriteBrowserVariable(setup.AsBytes(), SetupVariableGuid, u"Setup");
}
