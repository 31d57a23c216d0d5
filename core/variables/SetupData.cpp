#include "core/variables/SetupData.h"

#include "core/support/ByteReader.h"
#include "core/support/Firmware.h"
#include "core/support/FirmwareVolume.h"

namespace {

constinit SetupData setupData;

// The data is built with the driver, but a damaged volume must not make the engine read beyond it, so each record is
// checked once here and trusted afterwards.
template <typename Record>
EFI_STATUS CheckFixedRecord(Bytes blob, usize at)
{
    return StatusOf(Slice(blob, at, sizeof(Record)));
}

EFI_STATUS CheckControl(Bytes blob, usize at)
{
    const auto head = TRY(ReadAt<SetupControlRecord>(blob, at));
    return StatusOf(Slice(blob, at, ControlRecordSize(head.valueWidth, head.extraDefaultCount)));
}

EFI_STATUS CheckPage(Bytes blob, usize at, usize controlArea)
{
    const auto head = TRY(ReadAt<SetupPageRecord>(blob, at));
    const Bytes offsets = TRY(Slice(blob, at + sizeof(head), usize{head.controlCount} * sizeof(u32)));
    ByteReader in(offsets);
    while (!in.AtEnd())
        TRY(CheckControl(blob, controlArea + TRY(in.Read<u32>())));
    return EFI_SUCCESS;
}

// Reads the count and offsets of a list at `at` and checks each record, whose offset counts from `base`.
template <typename Record, typename Check>
Result<SetupList<Record>> ReadList(MutableBytes blob, usize at, usize base, Check check)
{
    ByteReader in(blob);
    TRY(in.Seek(at));
    const u32 count = TRY(in.Read<u32>());
    ByteReader offsets(TRY(in.Take(usize{count} * sizeof(u32))));
    while (!offsets.AtEnd())
        TRY(check(blob, base + TRY(offsets.Read<u32>())));
    return SetupList<Record>(blob.data() + at, blob.data() + base);
}

template <typename Entry>
Result<std::span<const Entry>> ReadArray(Bytes blob, usize at, usize count)
{
    const Bytes entries = TRY(Slice(blob, at, count * sizeof(Entry)));
    return std::span(reinterpret_cast<const Entry*>(entries.data()), count);
}

}  // namespace

SetupControlRecord& SetupPage::Control(u32 index) const
{
    u32 offset;
    std::memcpy(&offset, reinterpret_cast<const u8*>(&record_ + 1) + sizeof(u32) * usize{index}, sizeof(offset));
    return *reinterpret_cast<SetupControlRecord*>(controlArea_ + offset);
}

Result<SetupLists> ReadSetupLists(MutableBytes blob)
{
    const auto header = TRY(ReadAt<SetupDataHeader>(blob));
    TRY(Slice(blob, header.controlArea, 0));
    if (header.specialControls < header.packageChecks)
        return Error(EFI_COMPROMISED_DATA);

    SetupLists lists;
    lists.pageArea = blob.data();
    lists.controlArea = blob.data() + header.controlArea;
    lists.pages = TRY(ReadList<SetupPageRecord>(
        blob, header.pageList, 0, [&](Bytes data, usize at) { return CheckPage(data, at, header.controlArea); }));
    lists.variables = TRY(ReadList<SetupVariableRecord>(blob, header.variableList, header.variableList,
                                                        CheckFixedRecord<SetupVariableRecord>));
    lists.specialControls = TRY(ReadList<SpecialControlRecord>(blob, header.specialControls, header.specialControls,
                                                               CheckFixedRecord<SpecialControlRecord>));
    // The form sets lie back to back, so that a form-set index addresses them directly.
    const u32 formSetCount = TRY(ReadAt<u32>(blob, header.formSetList));
    if (formSetCount > 0) {
        const u32 first = TRY(ReadAt<u32>(blob, usize{header.formSetList} + sizeof(u32)));
        lists.formSets = TRY(ReadArray<FormSetGuidEntry>(blob, usize{header.formSetList} + first, formSetCount));
    }
    lists.packageChecks = TRY(ReadArray<PackageCheckEntry>(
        blob, header.packageChecks, (header.specialControls - header.packageChecks) / sizeof(PackageCheckEntry)));
    return lists;
}

Result<SetupData> SetupData::Parse(Buffer blob)
{
    SetupData data;
    data.static_ = TRY(ReadSetupLists(blob.AsBytes()));
    data.current_ = data.static_;
    data.staticFormSet_ = TRY(ReadAt<SetupDataHeader>(blob.AsBytes())).staticFormSet;
    data.blob_ = std::move(blob);
    return data;
}

EFI_STATUS LoadSetupData(EfiHandle image)
{
    setupData = TRY(SetupData::Parse(TRY(ReadOwnFreeformSection(image, SetupDataSectionGuid))));
    return EFI_SUCCESS;
}

SetupData& OwnSetupData()
{
    return setupData;
}
