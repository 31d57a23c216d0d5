/*
 * Checks how ResolveRefTarget turns a reference opcode into a page index and a question id.
 * PagesBlob lays out setup data by hand, which the References fixture parses into the global
 * OwnSetupData for each test and empties afterwards. Ref wraps a builder's opcode in a control
 * record; the tests resolve it from page 0 and read the answer from its head. Two pages share form
 * id 5, so a wrong form set shows as a wrong page index.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "core/forms/ControlType.h"
#include "core/forms/ExpressionData.h"
#include "core/forms/IfrWalk.h"
#include "core/forms/builder/IfrBuilder.h"
#include "core/variables/SetupData.h"
#include "tests/firmware/Machine.h"

namespace {

constexpr Guid Board = "1F2E3D4C-5B6A-4978-8695-A4B3C2D1E0F1"_guid;
constexpr Guid Network = "1F2E3D4C-5B6A-4978-8695-A4B3C2D1E0F2"_guid;
constexpr QuestionId Target = 44;

// Setup data of three pages: the board's form 1 (the referring page), the network's form 5, which holds question 44,
// and the board's form 5.
std::vector<u8> PagesBlob()
{
    std::vector<u8> blob(sizeof(SetupDataHeader));
    const auto append = [&](const auto& value) {
        blob.resize((blob.size() + 7) / 8 * 8);
        const auto at = static_cast<u32>(blob.size());
        const auto* bytes = reinterpret_cast<const u8*>(&value);
        blob.insert(blob.end(), bytes, bytes + sizeof(value));
        return at;
    };
    SetupDataHeader header{};
    // Control offsets count from this filler, so the record behind it gets an offset other than 0,
    // which would mark a gap.
    header.controlArea = append(u64{0});
    const u32 control = append(SetupControlRecord{
                            .package = reinterpret_cast<HiiHandle>(usize{1}), .questionId = Target, .pageId = 1}) -
                        header.controlArea;
    const SetupPageRecord pages[] = {
        {.package = reinterpret_cast<HiiHandle>(usize{1}), .formSetIndex = 0, .formId = 1, .pageId = 0},
        {.package = reinterpret_cast<HiiHandle>(usize{1}),
         .formSetIndex = 1,
         .formId = 5,
         .pageId = 1,
         .controlCount = 1},
        {.package = reinterpret_cast<HiiHandle>(usize{1}), .formSetIndex = 0, .formId = 5, .pageId = 2},
    };
    std::vector<u32> pageAt;
    for (const auto& page : pages) {
        pageAt.push_back(append(page));
        if (page.controlCount)
            append(control);
    }
    header.pageList = append(u32{3});
    // The offsets must follow the count without a gap, so they are inserted raw: append would pad
    // each one to 8 bytes.
    for (const u32 at : pageAt) {
        const auto* bytes = reinterpret_cast<const u8*>(&at);
        blob.insert(blob.end(), bytes, bytes + 4);
    }
    header.variableList = append(u32{0});
    header.packageChecks = header.specialControls = append(u32{0});
    header.formSetList = append(u32{2});
    // Counted from the start of the list: the count and two offsets take 12 bytes, where the first
    // entry begins, and its 20 bytes put the second at 32.
    for (const u32 offset : {u32{12}, u32{32}}) {
        const auto* bytes = reinterpret_cast<const u8*>(&offset);
        blob.insert(blob.end(), bytes, bytes + 4);
    }
    const FormSetGuidEntry entries[] = {{Board, 1, 0}, {Network, 0, 0}};
    for (const auto& entry : entries) {
        const auto* bytes = reinterpret_cast<const u8*>(&entry);
        blob.insert(blob.end(), bytes, bytes + sizeof(entry));
    }
    // Copied over the room reserved at the front only now, because the offsets were not known
    // until every list was placed.
    std::memcpy(blob.data(), &header, sizeof(header));
    return blob;
}

struct References : ::testing::Test {
    Machine machine;
    std::vector<std::shared_ptr<IfrSource>> forms;

    References()
    {
        machine.Attach();
        std::construct_at(&OwnSetupData());
        OwnSetupData() = *SetupData::Parse(*Buffer::CopyOf(PagesBlob()));
    }
    // The next fixture's construct_at runs no destructor on the old object, so it has to be left
    // empty here.
    ~References() override { OwnSetupData() = SetupData(); }

    // A control record of the reference that the builder writes, with room for a stored reference behind it.
    struct Control {
        // The resolver is handed only the head, so the values must lie right behind it,
        // manufacturing before standard.
        SetupControlRecord head;
        EfiHiiReference manufacturing;
        EfiHiiReference standard;
    };

    Control Ref(const IfrBuilder& ifr)
    {
        // The head keeps just the raw address of the opcode, so the copy must be owned here for as
        // long as the control is used.
        forms.push_back(*IfrSource::CopyOf(ifr.Opcodes()));
        return {.head = {.package = reinterpret_cast<HiiHandle>(usize{1}),
                         .controlType = static_cast<u16>(ControlType::Reference),
                         .refPageIndex = NoPage,
                         .question = reinterpret_cast<u64>(forms.back()->View().data())}};
    }

    const SetupPageRecord& Page(u32 index) { return OwnSetupData().Current().pages[index]; }
};

TEST_F(References, AReferenceIntoAnotherFormSetLeadsThereAndComesBack)
{
    IfrBuilder ifr;
    ifr.RefFormSet({.prompt = u"Network", .id = 7}, Network, 5, Target);
    auto control = Ref(ifr);
    ASSERT_EQ(ResolveRefTarget(0, control.head), EFI_SUCCESS);
    EXPECT_EQ(control.head.refPageIndex, 1);
    EXPECT_EQ(control.head.refQuestionId, Target);
    EXPECT_EQ(Page(1).parentPageId, 0);

    // A form set that is not there: the form of that number in the referring page's own form set.
    IfrBuilder missing;
    missing.RefFormSet({.prompt = u"Storage", .id = 8}, "00000000-0000-0000-0000-0000000000AB"_guid, 5, 0);
    auto other = Ref(missing);
    ASSERT_EQ(ResolveRefTarget(0, other.head), EFI_SUCCESS);
    EXPECT_EQ(other.head.refPageIndex, 2);

    IfrBuilder notRef;
    notRef.Checkbox({.prompt = u"Not a reference", .id = 9});
    // Ref marks any record as a reference, so the refusal has to come from the opcode itself.
    auto checkbox = Ref(notRef);
    EXPECT_EQ(ResolveRefTarget(0, checkbox.head), EFI_INVALID_PARAMETER);
}

TEST_F(References, AStoredReferenceLeadsToItsQuestionOrStaysHome)
{
    IfrBuilder ifr;
    ifr.RefByValue({.prompt = u"Jump", .id = 10});
    // The stored form and form set are the same both times, so the question decides: 44 is found
    // on page 1, while 99 is on no page, and the reference stays on page 0 with question 0.
    for (const auto& [question, page, refQuestion] :
         {std::tuple{Target, u16{1}, Target}, std::tuple{QuestionId{99}, u16{0}, QuestionId{0}}}) {
        auto control = Ref(ifr);
        control.head.width = control.head.valueWidth = sizeof(EfiHiiReference);
        control.standard = {.questionId = question, .formId = 5, .formSetGuid = Network};
        ASSERT_EQ(ResolveRefTarget(0, control.head), EFI_SUCCESS);
        EXPECT_EQ(control.head.refPageIndex, page);
        EXPECT_EQ(control.head.refQuestionId, refQuestion);
    }
}

}  // namespace
