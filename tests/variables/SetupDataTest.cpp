#include <gtest/gtest.h>
#include <vector>

#include "core/support/Strings.h"
#include "core/variables/SetupData.h"

namespace {

constexpr Guid FirstFormSet = "3B1F0A55-1C7E-4F0B-9E55-0C1D6A9E2B01"_guid;
constexpr Guid SecondFormSet = "3B1F0A55-1C7E-4F0B-9E55-0C1D6A9E2B02"_guid;

// A blob as the imaging program lays it out: one page of two controls, a variable, a special control, two form sets
// and the package check of the second.
class Blob {
public:
    Blob()
    {
        header.pageList = Append(u32{1}, u32{0});
        header.controlArea = Size();
        const u32 wide = Control(2, 1, 0x21);    // 64 + 2 + 2 + (2 + 2) bytes.
        const u32 narrow = Control(1, 0, 0x22);  // 66 bytes, stored in 72.
        SetupPageRecord page{.formId = 7, .pageId = 0, .controlCount = 2};
        pageOffset = Append(page, wide - header.controlArea, narrow - header.controlArea);

        header.variableList = Append(u32{1}, u32{8});
        SetupVariableRecord variable{.guid = FirstFormSet, .size = 4327};
        StoreText(variable.name, u"Setup");
        Append(variable);

        header.packageChecks = Append(PackageCheckEntry{.formsPackageLength = 0x1234});
        header.specialControls = Append(u32{1}, u32{8}, SpecialControlRecord{.kind = SpecialKind::LanguageList});
        header.formSetList = Append(u32{2}, u32{12}, u32{32}, FormSetGuidEntry{FirstFormSet, 1, 0},
                                    FormSetGuidEntry{SecondFormSet, 2, 3});
        Put(0, header);
        // The page list's one offset counts from the blob's start.
        Put(header.pageList + 4, pageOffset);
    }

    template <PlainValue T>
    void Put(usize at, const T& value)
    {
        std::memcpy(bytes.data() + at, &value, sizeof(value));
    }

    template <typename... T>
    u32 Append(const T&... values)
    {
        bytes.resize((bytes.size() + 7) / 8 * 8);
        const u32 at = Size();
        (AppendOne(values), ...);
        return at;
    }

    u32 Size() const { return static_cast<u32>(bytes.size()); }

    SetupDataHeader header{.staticFormSet = SecondFormSet};
    std::vector<u8> bytes = std::vector<u8>(sizeof(SetupDataHeader));
    u32 pageOffset = 0;

private:
    template <PlainValue T>
    void AppendOne(const T& value)
    {
        const auto* first = reinterpret_cast<const u8*>(&value);
        bytes.insert(bytes.end(), first, first + sizeof(value));
    }

    u32 Control(u16 width, u8 extraDefaults, u16 questionId)
    {
        SetupControlRecord control{.questionId = questionId, .extraDefaultCount = extraDefaults};
        control.width = control.valueWidth = width;
        const u32 at = Append(control);
        bytes.resize(bytes.size() + ControlRecordSize(width, extraDefaults) - sizeof(control), 0xAA);
        return at;
    }
};

TEST(SetupData, FindsEveryListOfTheBlob)
{
    Blob blob;
    const auto lists = ReadSetupLists(blob.bytes);
    ASSERT_TRUE(lists) << std::hex << static_cast<u64>(lists.error());

    ASSERT_EQ(lists->pages.size(), 1u);
    const SetupPage page = lists->Page(0);
    EXPECT_EQ(page.Record().formId, 7);
    ASSERT_EQ(page.ControlCount(), 2u);
    EXPECT_EQ(page.Control(0).questionId, 0x21);
    EXPECT_EQ(page.Control(1).questionId, 0x22);
    // The wide control's values and extra default take 72 bytes; the narrow one follows at the next multiple of 8.
    EXPECT_EQ(reinterpret_cast<u8*>(&page.Control(1)) - reinterpret_cast<u8*>(&page.Control(0)), 72);

    ASSERT_EQ(lists->variables.size(), 1u);
    EXPECT_EQ(FieldText(std::span<const char16_t>(lists->variables[0].name)), u"Setup");
    EXPECT_EQ(lists->variables[0].size, 4327);
    ASSERT_EQ(lists->specialControls.size(), 1u);
    EXPECT_EQ(lists->specialControls[0].kind, SpecialKind::LanguageList);

    ASSERT_EQ(lists->formSets.size(), 2u);
    EXPECT_EQ(lists->formSets[1].guid, SecondFormSet);
    EXPECT_EQ(lists->formSets[1].subclass, 3);
    ASSERT_EQ(lists->packageChecks.size(), 1u);
    EXPECT_EQ(lists->packageChecks[0].formsPackageLength, 0x1234u);
}

TEST(SetupData, ChangesToARecordAreKeptInTheBlob)
{
    Blob blob;
    const auto lists = ReadSetupLists(blob.bytes);
    ASSERT_TRUE(lists);
    lists->variables[0].attributes = VariableAttributes::StoredForAll;
    EXPECT_EQ(ReadSetupLists(blob.bytes)->variables[0].attributes, VariableAttributes::StoredForAll);
}

TEST(SetupData, RefusesListsAndRecordsThatLeaveTheBlob)
{
    const struct {
        const char* damage;
        void (*apply)(Blob&);
    } cases[] = {
        {"a control's values run past the end",
         [](Blob& blob) {
             blob.Put(blob.header.controlArea + 72 + offsetof(SetupControlRecord, valueWidth), u16{0x8000});
         }},
        {"a page names more controls than it has offsets",
         [](Blob& blob) { blob.Put(blob.pageOffset + offsetof(SetupPageRecord, controlCount), u32{0x40000000}); }},
        {"a control offset points past the end",
         [](Blob& blob) { blob.Put(blob.pageOffset + sizeof(SetupPageRecord), u32{0xFFFFFF00}); }},
        {"the variable list counts more records than there are",
         [](Blob& blob) { blob.Put(blob.header.variableList, u32{0xFFFFFFFF}); }},
        {"the form sets run past the end", [](Blob& blob) { blob.Put(blob.header.formSetList, u32{200}); }},
        {"the package checks end before they begin",
         [](Blob& blob) { blob.Put(offsetof(SetupDataHeader, packageChecks), blob.header.specialControls + 8); }},
        {"the header is cut short", [](Blob& blob) { blob.bytes.resize(60); }},
    };
    for (const auto& row : cases) {
        Blob blob;
        row.apply(blob);
        EXPECT_EQ(StatusOf(ReadSetupLists(blob.bytes)), EFI_COMPROMISED_DATA) << row.damage;
    }
}

}  // namespace
