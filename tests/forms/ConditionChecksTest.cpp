/*
 * Checks that a form's rules keep bad values from being saved and hide options. The fixture builds
 * a form, finds the addresses of its question and its rule, and puts them into two control records
 * of the first page, so the checks evaluate real opcodes against a cached byte. Messages go
 * through a box service that the fixture installs, which adds them to a shared list for the tests
 * to read. The fan byte starts as 1, which is allowed; setting it to 0 breaks the rule.
 */
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "PostServicesProtocol.h"
#include "core/forms/ConditionChecks.h"
#include "core/forms/ControlType.h"
#include "core/forms/ExpressionData.h"
#include "core/forms/IfrWalk.h"
#include "core/forms/builder/IfrBuilder.h"
#include "core/support/Protocols.h"
#include "core/variables/Saving.h"
#include "tests/forms/ConfigDriver.h"
#include "tests/variables/SetupVariables.h"

namespace {

using namespace testing_variables;

constexpr u32 Fan = 2;

// ShowBox is a plain function with no object to reach, so the list is static. It outlives a test,
// and the fixture's constructor empties it.
std::vector<std::pair<std::u16string, std::u16string>>& Shown()
{
    static std::vector<std::pair<std::u16string, std::u16string>> boxes;
    return boxes;
}

EFI_STATUS EFIAPI ShowBox(const char16_t* title, const char16_t* message, u8, u8*)
{
    Shown().emplace_back(title, message);
    return EFI_SUCCESS;
}

// A driver's page: a fan question that may not be off, with its INCONSISTENT_IF beside it, over the board's variable.
struct Checks : ::testing::Test {
    Machine machine;
    std::unique_ptr<SetupVariables> variables;
    std::unique_ptr<ConfigDriver> driver;
    // The addresses in the two records point into this copy, so it has to last as long as they are
    // used.
    std::shared_ptr<IfrSource> forms;
    // The protocol on the image handle is a pointer to these bytes, so they must stay in place
    // while it is used.
    std::vector<u8> ownStrings;
    PostServicesProtocol post{};
    EfiHandle postHandle = nullptr;

    explicit Checks(bool noSubmit = false)
    {
        machine.Attach();
        Shown().clear();
        // Our own strings, for the boxes' titles, as the image carries them.
        std::ifstream file(TORVEX_STRING_PACKAGE_PATH, std::ios::binary);
        ownStrings.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        EfiHandle image = machine.ImageHandle();
        machine.SystemTable().bootServices->InstallProtocolInterface(&image, &EfiHiiPackageListProtocol::Id,
                                                                     InterfaceType::Native, ownStrings.data());
        EXPECT_EQ(RegisterOwnStrings(), EFI_SUCCESS);
        // Two controls on the same byte: the first becomes the fan question and the second its
        // rule.
        variables = std::make_unique<SetupVariables>(
            BoardVariables(), std::vector<ControlSpec>{{.variable = Fan, .offset = 1, .standard = {0}},
                                                       {.variable = Fan, .offset = 1, .standard = {0}}});
        machine.Nvram().Write(u"FillerC", BoardGuid, VariableAttributes::StoredForAll, std::vector<u8>{0, 1, 0, 0});
        IfrBuilder ifr;
        ifr.FormSet({.guid = "6E2F1C3A-9B4D-4E5F-8A7B-1C2D3E4F5A6B"_guid, .title = u"Cooling"}, [&] {
            ifr.OneOf({.prompt = u"Fan", .id = 1, .varStore = 1, .offset = 1}, IfrNumericSize::Size1, [&] {
                ifr.Option(u"Off", 0);
                ifr.Option(u"On", 1);
                // True when the question's own value is 0, that is, when the rule is broken.
                const auto fanOff = [&] { ifr.This().Uint8(0).Op(IfrOpcode::Equal); };
                noSubmit ? ifr.NoSubmitIf(u"The fan must not be off.", fanOff)
                         : ifr.InconsistentIf(u"The fan must not be off.", fanOff);
            });
        });
        driver = std::make_unique<ConfigDriver>(machine, std::vector<u8>{},
                                                *ifr.PackageList("A1B2C3D4-0000-4000-8000-000000000001"_guid));
        forms = *IfrSource::CopyOf(ifr.Opcodes());
        const u8* question = nullptr;
        const u8* check = nullptr;
        // The walk goes through the copy and not ifr, which ends with the constructor. Returning
        // true keeps it going to the end.
        WalkOpcodes(forms->View(), [&](const IfrOp& op) {
            if (op.Is(IfrOpcode::OneOf))
                question = op.Address();
            if (op.Is(IfrOpcode::InconsistentIf) || op.Is(IfrOpcode::NoSubmitIf))
                check = op.Address();
            return true;
        });
        SetupLists& lists = OwnSetupData().Current();
        lists.pages[0].package = driver->package;
        SetupControlRecord& fan = lists.Page(0).Control(0);
        fan.package = driver->package;
        fan.question = reinterpret_cast<u64>(question);
        SetupControlRecord& rule = lists.Page(0).Control(1);
        rule.package = driver->package;
        rule.controlType = static_cast<u16>(noSubmit ? ControlType::NoSubmitIf : ControlType::InconsistentIf);
        // The rule's record has no question opcode; its check is reached through condition.
        rule.question = 0;
        rule.condition = reinterpret_cast<u64>(check);
        EXPECT_EQ(VariableCache().Build(), EFI_SUCCESS);
        post.ShowPostMessageBox = ShowBox;
        postHandle = InstallProtocol(post).value_or(nullptr);
    }

    ~Checks() override
    {
        // The interface is a member of the fixture, so it has to be taken out before the fixture
        // goes.
        UninstallProtocol(postHandle, post);
        SetupExpressions().ForgetTexts();
        UnregisterOwnStrings();
        driver.reset();
        variables.reset();
    }

    // A failed assertion here leaves this helper, not the test that called it.
    void SetFan(u8 value) { ASSERT_EQ(VariableCache().WriteValue(Fan, 1, std::vector<u8>{value}), EFI_SUCCESS); }
};

TEST_F(Checks, AnInconsistentValueIsRefusedWithTheFormsMessage)
{
    // True would mean that a value was refused; with the fan still at 1 no box is shown.
    EXPECT_FALSE(CheckInconsistentIf(0));
    EXPECT_TRUE(Shown().empty());
    SetFan(0);
    EXPECT_EQ(EvaluateControlCondition(OwnSetupData().Current().Page(0).Control(1)), ConditionState::Inconsistent);
    EXPECT_TRUE(CheckInconsistentIf(0));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].first, u"Inconsistency error");
    EXPECT_EQ(Shown()[0].second, u"The fan must not be off.");
    EXPECT_FALSE(CheckNoSubmitIf()) << "an INCONSISTENT_IF is no NO_SUBMIT_IF";
}

TEST_F(Checks, AnInconsistentValueOnTheShownPageKeepsItFromBeingSaved)
{
    ScriptedScreen screen;
    InstallQuestionCallbacks();
    SetFan(0);
    EXPECT_TRUE(SaveAllChanges(nullptr)) << "the check belongs to a page that is not on screen";
    SetFan(0);
    screen.shownPage = 0;
    Shown().clear();
    EXPECT_FALSE(SaveAllChanges(nullptr));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].second, u"The fan must not be off.");
    // A refused save leaves the edit pending, so setting a good value and saving again is enough.
    EXPECT_TRUE(VariableCache().changesPending);
    SetFan(1);
    EXPECT_TRUE(SaveAllChanges(nullptr));
    EXPECT_FALSE(VariableCache().changesPending);
}

TEST_F(Checks, AnOptionIsHiddenByTheConditionAroundIt)
{
    IfrBuilder ifr;
    // Question 1 is the fan of the fixture's form, so this separate piece of opcodes is judged by
    // the same cached byte.
    ifr.SuppressIf([&] { ifr.EqIdVal(1, 0); }, [&] { ifr.Option(u"Turbo", IfrValueType::Number8, 2); });
    const auto options = *IfrSource::CopyOf(ifr.Opcodes());
    // The condition is the first opcode; the option inside it is found by a walk that stops at the
    // first match.
    const auto condition = *IfrOp::At(options->View());
    std::optional<IfrOp> option;
    WalkOpcodes(options->View(), [&](const IfrOp& op) {
        if (op.Is(IfrOpcode::OneOfOption))
            option = op;
        return !option;
    });
    ASSERT_TRUE(option);
    const SetupControlRecord& fan = OwnSetupData().Current().Page(0).Control(0);
    EXPECT_EQ(EvaluateOptionCondition(fan, condition, *option), ConditionState::Active);
    SetFan(0);
    EXPECT_EQ(EvaluateOptionCondition(fan, condition, *option), ConditionState::Suppressed);
}

// The same form and records, with NO_SUBMIT_IF as the rule.
struct NoSubmit : Checks {
    NoSubmit() : Checks(true) {}
};

TEST_F(NoSubmit, ANoSubmitCheckAnywhereKeepsSetupFromSaving)
{
    SetFan(0);
    // This check takes no page, and no page has been put on screen here, yet the rule is found.
    EXPECT_TRUE(CheckNoSubmitIf());
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].first, u"Submit error");
    SetFan(1);
    EXPECT_FALSE(CheckNoSubmitIf());
}

}  // namespace
