// The compiled setup data of our own forms: read once at start-up from a section of the driver's own file and kept
// for the driver's life. Its lists are the engine's first page list, control area and variable list.
#pragma once

#include <cstring>

#include "core/support/Pool.h"
#include "core/variables/SetupDataRecords.h"

// The freeform section of the driver's file that holds the setup data.
inline constexpr Guid SetupDataSectionGuid = "FE612B72-203C-47B1-8560-A66D946EB371"_guid;

// A list of records: a count, then the offsets of the records from a base that differs from list to list. The
// records are checked to lie within their data when the list is read, and are changed in place.
template <typename Record>
class SetupList {
public:
    constexpr SetupList() = default;
    SetupList(u8* list, u8* base) : list_(list), base_(base) {}

    u32 size() const { return list_ ? Word(0) : 0; }
    bool empty() const { return size() == 0; }
    u32 OffsetOf(u32 index) const { return Word(sizeof(u32) * (1 + usize{index})); }
    Record& operator[](u32 index) const { return *reinterpret_cast<Record*>(base_ + OffsetOf(index)); }

private:
    u32 Word(usize at) const
    {
        u32 value;
        std::memcpy(&value, list_ + at, sizeof(value));
        return value;
    }

    u8* list_ = nullptr;
    u8* base_ = nullptr;
};

// A page with the offsets of its controls behind it.
class SetupPage {
public:
    SetupPage(SetupPageRecord& record, u8* controlArea) : record_(record), controlArea_(controlArea) {}

    SetupPageRecord& Record() const { return record_; }
    u32 ControlCount() const { return record_.controlCount; }
    SetupControlRecord& Control(u32 index) const;

private:
    SetupPageRecord& record_;
    u8* controlArea_;
};

// Where the lists of the setup data are. The engine keeps a static view of the compiled data and a current one, which
// starts equal to it and which the forms of other drivers are merged into.
struct SetupLists {
    u8* pageArea = nullptr;  // What the page list's offsets count from.
    SetupList<SetupPageRecord> pages;
    u8* controlArea = nullptr;
    SetupList<SetupVariableRecord> variables;
    SetupList<SpecialControlRecord> specialControls;
    std::span<const FormSetGuidEntry> formSets;
    std::span<const PackageCheckEntry> packageChecks;  // Entry i belongs to form set i + 1.

    SetupPage Page(u32 index) const { return {pages[index], controlArea}; }
};

// Checks that every list and record of the blob lies within it, and finds them.
Result<SetupLists> ReadSetupLists(MutableBytes blob);

class SetupData {
public:
    constexpr SetupData() = default;

    static Result<SetupData> Parse(Buffer blob);

    const Guid& StaticFormSet() const { return staticFormSet_; }
    const SetupLists& Static() const { return static_; }
    SetupLists& Current() { return current_; }
    const SetupLists& Current() const { return current_; }

private:
    Buffer blob_;
    Guid staticFormSet_{};
    SetupLists static_;
    SetupLists current_;
};

// Finds the setup data in the image's own file and keeps it for the driver's life. Without the section the driver
// cannot start.
EFI_STATUS LoadSetupData(EfiHandle image);
SetupData& OwnSetupData();
