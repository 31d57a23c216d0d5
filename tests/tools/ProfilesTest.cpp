#include <cstring>
#include <numeric>

#include "core/variables/Saving.h"
#include "platform/BoardInfo.h"
#include "strings/Profiles.h"
#include "tests/tools/ToolFixture.h"
#include "tests/variables/SetupVariables.h"
#include "tools/profiles/ProfileBlob.h"
#include "tools/profiles/ProfileFile.h"
#include "tools/profiles/ProfileFilePage.h"
#include "tools/profiles/UserDefaultsTool.h"

namespace {

using namespace testing_variables;
namespace k = hosted::keys;

constexpr u32 EasyIndex = 20;
constexpr u32 SuperIoIndex = 21;

// The board's variables, with two more of a profile's rows: easy mode's and a serial port's.
std::vector<VariableSpec> ProfileVariableList()
{
    auto list = BoardVariables();
    list[EasyIndex] = {
        .name = u"TorvexEasySetup", .guid = EasySetupGuid, .size = 3, .flags = VariableFlags::EfiVarstore};
    list[SuperIoIndex] = {
        .name = u"PNP0501_0_NV", .guid = SuperIoSetupGuid, .size = 2, .flags = VariableFlags::EfiVarstore};
    return list;
}

std::vector<u8> Le32(u32 value)
{
    return {u8(value), u8(value >> 8), u8(value >> 16), u8(value >> 24)};
}

std::vector<u8> Concat(std::initializer_list<std::vector<u8>> parts)
{
    std::vector<u8> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<u8> Current(u32 index)
{
    const Bytes value = VariableCache().Current()[index].AsBytes();
    return {value.begin(), value.end()};
}

class Profiles : public ToolFixture {
protected:
    Profiles() : ToolFixture([](Machine& machine) { machine.AddUsbStick(); })
    {
        machine_.Nvram().Write(u"Setup", BoardGuid, VariableAttributes::StoredForAll,
                               std::vector<u8>{1, 2, 3, 4, 5, 6, 7, 8});
        machine_.Nvram().Write(u"TorvexEasySetup", EasySetupGuid, VariableAttributes::StoredForAll,
                               std::vector<u8>{9, 9, 9});
        machine_.Nvram().Write(u"PNP0501_0_NV", SuperIoSetupGuid, VariableAttributes::StoredForAll,
                               std::vector<u8>{4, 2});
        EXPECT_EQ(VariableCache().Build(), EFI_SUCCESS);
        SetupExit() = {};
    }
    ~Profiles() override { SetupExit() = {}; }

    // Runs a tool's operation on the boot's stack and answers its boxes with `keys`.
    EFI_STATUS RunWith(std::function<EFI_STATUS()> operation, std::initializer_list<hosted::Key> keys)
    {
        status_ = EFI_NOT_STARTED;
        Open([this, operation = std::move(operation)] { status_ = operation(); });
        for (const hosted::Key key : keys)
            Press({key});
        return status_;
    }

    std::vector<u8> Blob() { return *machine_.Nvram().Read(u"TVX_USER_DEF00", UserProfileVariableGuid); }

    SetupVariables variables_{ProfileVariableList()};
    EFI_STATUS status_ = EFI_NOT_STARTED;
};

TEST_F(Profiles, TheBlobHoldsTheRowsThatTheSetupDataHasInTableOrder)
{
    const auto blob = BuildProfileBlob();
    ASSERT_TRUE(blob);
    const auto expected = Concat({Le32(8), {1, 2, 3, 4, 5, 6, 7, 8}, Le32(3), {9, 9, 9}, Le32(2), {4, 2}});
    EXPECT_EQ(std::vector<u8>(blob->begin(), blob->end()), expected);

    const auto* board = *LocateProtocol<BoardInfoProtocol>();
    const auto file = BuildProfileFile(*board, "Quiet", blob->AsBytes());
    ASSERT_TRUE(file);
    ASSERT_EQ(file->size(), UserProfileFileLength);
    EXPECT_EQ(SumBytes(file->AsBytes()), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file->data())), "Torvex TX-1 Reference");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file->data() + 40)), "1.20.0");
    EXPECT_EQ((*file)[56], 2);
    EXPECT_EQ((*file)[58] | (*file)[59] << 8, int(expected.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file->data() + 64)), "Quiet");
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file->data() + 85));
    EXPECT_TRUE(std::all_of(file->begin() + 85 + expected.size(), file->end(), [](u8 b) { return b == 0; }));
}

TEST_F(Profiles, ABlobThatDoesNotFitEveryRowChangesNothing)
{
    VariableCache().Current()[Variable::Setup][0] = 0x77;
    const auto good = Concat({Le32(8), std::vector<u8>(8, 0xA1), Le32(3), {1, 2, 3}, Le32(2), {5, 5}});
    struct Case {
        const char* what;
        std::vector<u8> blob;
        EFI_STATUS status;
    };
    const Case cases[] = {
        {"a later row of another size", Concat({Le32(8), std::vector<u8>(8, 0xA1), Le32(4), {1, 2, 3, 4}}),
         EFI_NOT_FOUND},
        {"cut inside a row", std::vector<u8>(good.begin(), good.end() - 1), EFI_COMPROMISED_DATA},
        {"cut inside a size", std::vector<u8>(good.begin(), good.begin() + 14), EFI_COMPROMISED_DATA},
        {"empty", {}, EFI_COMPROMISED_DATA},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplyProfileBlob(c.blob), c.status) << c.what;
        EXPECT_EQ(Current(Variable::Setup)[0], 0x77) << c.what;
        EXPECT_EQ(Current(EasyIndex), std::vector<u8>({9, 9, 9})) << c.what;
        EXPECT_FALSE(SetupExit().resetRequired) << c.what;
    }
    EXPECT_EQ(ApplyProfileBlob(good), EFI_SUCCESS);
    EXPECT_EQ(Current(Variable::Setup), std::vector<u8>(8, 0xA1));
    EXPECT_EQ(Current(SuperIoIndex), std::vector<u8>({5, 5}));
    EXPECT_TRUE(SetupExit().resetRequired);
    EXPECT_TRUE(VariableCache().Edited(Variable::Setup));
    // The values reach NVRAM only when the user saves.
    EXPECT_EQ(machine_.Nvram().Read(u"Setup", BoardGuid)->at(0), 1);
}

TEST_F(Profiles, AProfileInVariablesIsNamedSavedAndRestored)
{
    // The name proposed for a profile that has none, confirmed as it stands.
    RunWith([] { return SaveUserDefault(0); }, {});
    Press({k::Enter});
    ASSERT_TRUE(Finished());
    EXPECT_EQ(status_, EFI_SUCCESS);
    const auto name = machine_.Nvram().Read(u"TVX_USER_DEF_NAME00", UserProfileVariableGuid);
    ASSERT_TRUE(name);
    ASSERT_EQ(name->size(), 42u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name->data())), u"User Default 1");
    EXPECT_EQ(Blob().size(), 4u + 8 + 4 + 3 + 4 + 2);

    VariableCache().Current()[Variable::Setup][3] = 0xEE;
    VariableCache().Current()[EasyIndex][0] = 0;
    RunWith([] { return LoadUserDefault(0); }, {});
    EXPECT_FALSE(Finished()) << "the box tells which profile was restored";
    Press({k::Enter});
    ASSERT_TRUE(Finished());
    EXPECT_EQ(status_, EFI_SUCCESS);
    EXPECT_EQ(Current(Variable::Setup), std::vector<u8>({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Current(EasyIndex), std::vector<u8>({9, 9, 9}));
    EXPECT_TRUE(SetupExit().resetRequired);

    // Leaving the name box writes nothing, and a profile without a name cannot be loaded.
    EXPECT_EQ(RunWith([] { return SaveUserDefault(4); }, {k::Escape}), EFI_UNSUPPORTED);
    EXPECT_FALSE(machine_.Nvram().Read(u"TVX_USER_DEF04", UserProfileVariableGuid));
    EXPECT_EQ(LoadUserDefault(4), EFI_NOT_FOUND);
}

TEST_F(Profiles, AFailedWriteIsReportedAndLeavesNoNameBehind)
{
    machine_.Nvram().FailWrites(EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(RunWith([] { return SaveUserDefault(1); }, {k::Enter}), EFI_OUT_OF_RESOURCES);
    EXPECT_FALSE(machine_.Nvram().Read(u"TVX_USER_DEF_NAME01", UserProfileVariableGuid));
}

TEST_F(Profiles, AProfileFileIsWrittenListedAndRestoredOnlyWhenWhole)
{
    auto& stick = *machine_.Disks().front();
    const auto root = [&] {
        for (const EfiHandle handle : HandlesWith<EfiSimpleFileSystemProtocol>())
            if (auto volume = File::OpenVolume(handle))
                return std::move(*volume);
        return File();
    };
    EFI_STATUS status = EFI_NOT_STARTED;
    Open([&] { status = WriteProfileFile([&](Bytes contents) { return SaveFile(root(), u"QUIET.BIN", contents); }); });
    Press({k::Enter});  // The proposed name.
    EXPECT_FALSE(Finished()) << "the box says whether the file was saved";
    Press({k::Enter});
    ASSERT_TRUE(Finished());
    ASSERT_EQ(status, EFI_SUCCESS);
    const auto saved = stick.Read(u"\\QUIET.BIN");
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), UserProfileFileLength);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved->data() + 64)), "User Default");

    auto other = *saved;
    std::memcpy(other.data(), "Another Board", 14);
    other[57] = 0;
    other[57] = static_cast<u8>(-std::accumulate(other.begin(), other.end(), 0));
    stick.Write(u"\\OTHER.BIN", other);
    EXPECT_TRUE(IsListedProfileFile(*root().Open(u"QUIET.BIN")));
    EXPECT_FALSE(IsListedProfileFile(*root().Open(u"OTHER.BIN")));
    const auto lines = DescribeProfileFile(*root().Open(u"QUIET.BIN"));
    ASSERT_TRUE(lines);
    EXPECT_EQ((*lines)[0], u"Profile Name : User Default");
    EXPECT_EQ((*lines)[1], u"Model Name : Torvex TX-1 Reference");
    EXPECT_EQ((*lines)[2], u"BIOS Ver : P1.20");

    // A flipped byte in the blob, a file cut inside it, and another board's file: each refused before anything
    // changes, even when its name was typed rather than picked from the list.
    VariableCache().Current()[Variable::Setup][0] = 0x55;
    auto flipped = *saved;
    flipped[85 + 6] ^= 0x10;
    const std::vector<u8> cut(saved->begin(), saved->begin() + 90);
    for (const auto& bytes : {flipped, cut, other}) {
        stick.Write(u"\\BAD.BIN", bytes);
        Open([&] { status = ReadProfileFileAndRestore(*root().Open(u"BAD.BIN"), Str::ProfileLoadTitle); });
        EXPECT_FALSE(Finished()) << "the box says that the file is corrupted";
        Press({k::Enter});
        ASSERT_TRUE(Finished());
        EXPECT_EQ(status, EFI_INVALID_PARAMETER);
        EXPECT_EQ(Current(Variable::Setup)[0], 0x55);
    }

    // Declined, then confirmed.
    Open([&] { status = ReadProfileFileAndRestore(*root().Open(u"QUIET.BIN"), Str::ProfileLoadTitle); });
    Press({k::Enter});  // "No" is chosen at first.
    ASSERT_TRUE(Finished());
    EXPECT_EQ(status, EFI_ABORTED);
    EXPECT_EQ(Current(Variable::Setup)[0], 0x55);
    Open([&] { status = ReadProfileFileAndRestore(*root().Open(u"QUIET.BIN"), Str::ProfileLoadTitle); });
    Press({k::Left, k::Enter});
    EXPECT_FALSE(Finished()) << "the box says that the profile was restored";
    Press({k::Enter});
    ASSERT_TRUE(Finished());
    EXPECT_EQ(status, EFI_SUCCESS);
    EXPECT_EQ(Current(Variable::Setup)[0], 1);
}

TEST(ProfileRows, ThePasswordRecordIsNeverExportedNorRestored)
{
    Machine machine;
    machine.Attach();
    // A setup data whose password record carries a profile row's name and GUID.
    auto list = BoardVariables();
    list[Variable::Passwords] = {.name = u"UsbSupport", .size = 65};
    SetupVariables variables(list);
    std::vector<u8> record(65, 0xAB);
    machine.Nvram().Write(u"Setup", BoardGuid, VariableAttributes::StoredForAll, std::vector<u8>(8, 1));
    machine.Nvram().Write(u"UsbSupport", BoardGuid, VariableAttributes::StoredForAll, record);
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
    const auto blob = BuildProfileBlob();
    ASSERT_TRUE(blob);
    ASSERT_EQ(blob->size(), 4u + 8 + 4 + 65);
    const Bytes exported = blob->AsBytes().subspan(16);
    EXPECT_EQ(Le32(65), std::vector<u8>(exported.begin() - 4, exported.begin()));
    EXPECT_TRUE(std::all_of(exported.begin(), exported.begin() + 64, [](u8 b) { return b == 0; }));
    EXPECT_EQ(exported[64], 0xAB);

    auto restored = std::vector<u8>(blob->begin(), blob->end());
    restored.back() = 0x01;
    ASSERT_EQ(ApplyProfileBlob(restored), EFI_SUCCESS);
    record.back() = 0x01;
    EXPECT_EQ(Current(Variable::Passwords), record) << "the passwords stay, the byte after them is restored";
    SetupExit() = {};
}

}  // namespace

namespace {

TEST(ProfileRows, OnlyTheQuestionsOfRestoredVariablesHearOfTheChange)
{
    Machine machine;
    machine.Attach();
    constexpr u32 Tuning = 16;
    const auto flags = ControlFlags::Valid | ControlFlags::CallsDriver;
    SetupVariables variables(
        BoardVariables(),
        {{.variable = Variable::Setup, .offset = 0, .manufacturing = {1}, .standard = {1}, .flags = flags},
         {.variable = Tuning, .offset = 0, .manufacturing = {1}, .standard = {1}, .flags = flags}});
    machine.Nvram().Write(u"Setup", BoardGuid, VariableAttributes::StoredForAll, std::vector<u8>(8, 3));
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
    const auto blob = BuildProfileBlob();
    ASSERT_TRUE(blob);
    variables.calls.clear();
    ASSERT_EQ(ApplyProfileBlob(blob->AsBytes()), EFI_SUCCESS);
    EXPECT_EQ(variables.calls, (std::vector<std::pair<QuestionId, BrowserAction>>{{1, BrowserAction::Changed}}));
    SetupExit() = {};
}

}  // namespace
