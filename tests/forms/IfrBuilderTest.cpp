#include <gtest/gtest.h>
#include <vector>

#include "core/forms/IfrWalk.h"
#include "core/forms/builder/IfrBuilder.h"
#include "tests/firmware/Machine.h"
#include "uefi/HiiDatabase.h"
#include "uefi/HiiString.h"

namespace {

constexpr Guid FormSetGuid = "5D3A1C6E-2B47-4F08-9E1D-7A6C0B8F2E31"_guid;
constexpr Guid StoreGuid = "C1A2B3D4-E5F6-4708-8192-A3B4C5D6E7F8"_guid;
constexpr Guid ListGuid = "9E8D7C6B-5A49-4382-B1A0-F9E8D7C6B5A4"_guid;
constexpr u16 Store = 1;
constexpr FormId MainForm = 1;
constexpr FormId BootForm = 2;
constexpr QuestionId QuietBoot = 0x100;
constexpr QuestionId Logo = 0x101;

void BuildSmallFormSet(IfrBuilder& ifr)
{
    ifr.FormSet({.guid = FormSetGuid, .title = u"Setup", .help = u"The board's settings"}, [&] {
        ifr.Class(1).Subclass(0);
        ifr.VarStore(Store, StoreGuid, "Setup", 16);
        ifr.Form(MainForm, u"Main", [&] {
            ifr.Subtitle(u"Boot");
            ifr.Checkbox({.prompt = u"Quiet Boot",
                          .help = u"Shows the logo instead of the messages.",
                          .id = QuietBoot,
                          .varStore = Store,
                          .offset = 4},
                         IfrCheckboxFlags::Default);
            ifr.SuppressIf([&] { ifr.EqIdVal(QuietBoot, 0); },
                           [&] {
                               ifr.OneOf({.prompt = u"Logo",
                                          .help = u"Which logo is shown.",
                                          .id = Logo,
                                          .varStore = Store,
                                          .offset = 5},
                                         IfrNumericSize::Size1, [&] {
                                             ifr.Option(u"Board", 0, IfrOptionFlags::Default);
                                             ifr.Option(u"Black", 1);
                                         });
                           });
            ifr.Ref({.prompt = u"Boot", .help = u"The boot order."}, BootForm);
        });
        ifr.Form(BootForm, u"Boot", [&] { ifr.Text(u"Boot order", u"The boot order."); });
    });
}

struct Step {
    IfrOpcode opcode;
    usize depth;
};

std::vector<Step> Walk(Bytes opcodes)
{
    std::vector<Step> steps;
    const auto first = IfrOp::At(opcodes);
    EXPECT_TRUE(first);
    EXPECT_EQ(WalkScope(*first,
                        [&](const IfrOp& op, usize depth) {
                            steps.push_back({op.Opcode(), depth});
                            return true;
                        }),
              EFI_SUCCESS);
    return steps;
}

TEST(IfrBuilder, AFormSetReadsBackOpcodeByOpcodeWithItsScopes)
{
    IfrBuilder ifr;
    BuildSmallFormSet(ifr);
    ASSERT_EQ(ifr.Status(), EFI_SUCCESS);

    using enum IfrOpcode;
    const std::vector<Step> expected{
        {FormSet, 0},    {GuidOp, 1},  {GuidOp, 1}, {VarStore, 1},    {Form, 1},        {Subtitle, 2}, {Checkbox, 2},
        {SuppressIf, 2}, {EqIdVal, 3}, {OneOf, 3},  {OneOfOption, 4}, {OneOfOption, 4}, {End, 4},      {End, 3},
        {Ref, 2},        {End, 2},     {Form, 1},   {Text, 2},        {End, 2},         {End, 1},
    };
    const auto steps = Walk(ifr.Opcodes());
    ASSERT_EQ(steps.size(), expected.size());
    for (usize i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].opcode, expected[i].opcode) << i;
        EXPECT_EQ(steps[i].depth, expected[i].depth) << i;
    }
    // The walk covered every byte: the form set's END is the last opcode.
    usize opcodes = 0;
    EXPECT_EQ(WalkOpcodes(ifr.Opcodes(), [&](const IfrOp&) { return ++opcodes, true; }), EFI_SUCCESS);
    EXPECT_EQ(opcodes, expected.size());
}

TEST(IfrBuilder, WritesTheStandardsLayoutOfAQuestion)
{
    IfrBuilder ifr(0x20);
    ifr.OneOf({.prompt = u"Logo",
               .help = u"Which",
               .id = 0x101,
               .varStore = 1,
               .offset = 5,
               .flags = IfrQuestionFlags::Callback},
              IfrNumericSize::Size2, [&] { ifr.Option(u"Board", 0x1234, IfrOptionFlags::Default); });
    // ONE_OF of 20 bytes with a scope: prompt, help, question id, varstore id, offset, question flags, its own flags
    // and the unused minimum, maximum and step of two bytes each; then the option (8 bytes) and the END.
    const std::vector<u8> expected{0x05, 0x94, 0x20, 0x00, 0x21, 0x00, 0x01, 0x01, 0x01, 0x00,
                                   0x05, 0x00, 0x04, 0x01, 0,    0,    0,    0,    0,    0,
                                   0x09, 0x08, 0x22, 0x00, 0x10, 0x01, 0x34, 0x12, 0x29, 0x02};
    EXPECT_EQ(std::vector<u8>(ifr.Opcodes().begin(), ifr.Opcodes().end()), expected);
}

TEST(IfrBuilder, ReferencesTakeTheStandardsFiveLengths)
{
    IfrBuilder ifr;
    const IfrQuestion question{.prompt = 1, .id = 7};
    ifr.RefByValue(question).Ref(question, 2).RefQuestion(question, 2, 9).RefFormSet(question, FormSetGuid, 2, 9);
    ifr.RefDevice(question, FormSetGuid, 2, 9, u"PciRoot(0x0)");
    std::vector<u8> lengths;
    ASSERT_EQ(WalkOpcodes(ifr.Opcodes(), [&](const IfrOp& op) { return lengths.push_back(op.Length()), true; }),
              EFI_SUCCESS);
    EXPECT_EQ(lengths, (std::vector<u8>{13, 15, 17, 33, 35}));
    const auto device = IfrOp::At(ifr.Opcodes().last(35))->Read<EfiIfrRef4>();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->formSetId, FormSetGuid);
    EXPECT_EQ(QuestionId{device->questionId}, 9);
    EXPECT_EQ(StringId{device->devicePath}, 1);  // The first text given as it reads.
}

TEST(IfrBuilder, AnyTextGetsOneIdHoweverOftenItIsUsed)
{
    IfrBuilder ifr(0x40);
    const std::u16string_view texts[] = {u"Boot", u"Advanced", u"Boot", u"Exit", u"Advanced", u"Boot"};
    std::vector<StringId> ids;
    for (const auto text : texts)
        ids.push_back(ifr.Intern(IfrText(text)));
    EXPECT_EQ(ids, (std::vector<StringId>{0x40, 0x41, 0x40, 0x42, 0x41, 0x40}));
    EXPECT_EQ(ifr.Intern(7), 7);
}

TEST(IfrBuilder, RefusesWhatItCannotWrite)
{
    struct Case {
        const char* what;
        void (*build)(IfrBuilder&);
    };
    const Case cases[] = {
        {"an option outside a question", [](IfrBuilder& ifr) { ifr.Option(u"Alone", 1); }},
        {"an opcode too long for its length byte",
         [](IfrBuilder& ifr) { ifr.GuidOp(FormSetGuid, std::vector<u8>(110, 0)); }},
        {"an END without a scope", [](IfrBuilder& ifr) { ifr.End(); }},
        {"four class GUIDs",
         [](IfrBuilder& ifr) { ifr.FormSet({.guid = FormSetGuid, .classGuids = {{}, {}, {}, {}}}, [] {}); }},
    };
    for (const auto& c : cases) {
        IfrBuilder ifr;
        c.build(ifr);
        EXPECT_EQ(StatusOf(ifr.FormsPackage()), EFI_INVALID_PARAMETER) << c.what;
    }
}

TEST(IfrBuilder, ItsPackageListGoesIntoTheHiiDatabaseWithItsTexts)
{
    IfrBuilder ifr;
    BuildSmallFormSet(ifr);
    const auto list = ifr.PackageList(ListGuid);
    ASSERT_TRUE(list);

    Machine machine;
    machine.Attach();
    EfiBootServices& bs = *machine.SystemTable().bootServices;
    EfiHiiDatabaseProtocol* database = nullptr;
    EfiHiiStringProtocol* strings = nullptr;
    ASSERT_EQ(bs.LocateProtocol(&EfiHiiDatabaseProtocol::Id, nullptr, reinterpret_cast<void**>(&database)),
              EFI_SUCCESS);
    ASSERT_EQ(bs.LocateProtocol(&EfiHiiStringProtocol::Id, nullptr, reinterpret_cast<void**>(&strings)), EFI_SUCCESS);
    HiiHandle handle = nullptr;
    ASSERT_EQ(database->NewPackageList(database, reinterpret_cast<const EfiHiiPackageListHeader*>(list->data()),
                                       nullptr, &handle),
              EFI_SUCCESS);

    // The checkbox's prompt is the text it was given.
    std::optional<EfiIfrCheckbox> checkbox;
    WalkOpcodes(ifr.Opcodes(), [&](const IfrOp& op) {
        if (op.Is(IfrOpcode::Checkbox))
            checkbox = op.Read<EfiIfrCheckbox>().value();
        return !checkbox;
    });
    ASSERT_TRUE(checkbox);
    char16_t text[64];
    usize size = sizeof(text);
    ASSERT_EQ(strings->GetString(strings, "en-US", handle, checkbox->question.statement.prompt, text, &size, nullptr),
              EFI_SUCCESS);
    EXPECT_EQ(std::u16string(text), u"Quiet Boot");

    // The database hands the forms back as they were given.
    usize exportSize = 0;
    EXPECT_EQ(database->ExportPackageLists(database, handle, &exportSize, nullptr), EFI_BUFFER_TOO_SMALL);
    std::vector<u8> exported(exportSize);
    ASSERT_EQ(database->ExportPackageLists(database, handle, &exportSize,
                                           reinterpret_cast<EfiHiiPackageListHeader*>(exported.data())),
              EFI_SUCCESS);
    const auto forms = ifr.FormsPackage().value();
    const usize formsAt = sizeof(EfiHiiPackageListHeader);
    EXPECT_TRUE(std::equal(forms.begin(), forms.end(), exported.begin() + formsAt));
    database->RemovePackageList(database, handle);
}

TEST(IfrWalk, StopsAtBytesThatCannotBeAnOpcode)
{
    struct Case {
        const char* what;
        std::vector<u8> bytes;
    };
    const Case cases[] = {
        {"a zero length", {0x0E, 0x80, 0x02, 0x00}},
        {"a length of one", {0x0E, 0x81, 0x01, 0x00}},
        {"a length beyond the end", {0x0E, 0x80 | 23, 0x29, 0x02}},
        {"a lone byte", {0x0E}},
        {"a scope that never closes", {0x0E, 0x82, 0x02, 0x02}},
    };
    for (const auto& c : cases) {
        EFI_STATUS status = EFI_SUCCESS;
        if (const auto first = IfrOp::At(c.bytes); !first)
            status = StatusOf(first);
        else
            status = WalkScope(*first, [](const IfrOp&, usize) { return true; });
        EXPECT_EQ(status, EFI_COMPROMISED_DATA) << c.what;
    }
    // An opcode shorter than its record is not read as one.
    const std::vector<u8> shortCheckbox{0x06, 0x04, 0x01, 0x00};
    EXPECT_EQ(StatusOf(IfrOp::At(shortCheckbox)->Read<EfiIfrCheckbox>()), EFI_COMPROMISED_DATA);
}

}  // namespace
