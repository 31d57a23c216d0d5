// A driver's question on one page: its forms published with their strings, its value in the "Tuning" variable of
// the board's list, and the control that the control-list frame makes of its record, focused, as the page shows it.
// Tests press keys at the control as the page hands them on, and read what the cache then holds.
#pragma once

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <vector>

#include "core/forms/ControlType.h"
#include "core/forms/IfrWalk.h"
#include "core/forms/builder/IfrBuilder.h"
#include "render/GraphicsContext.h"
#include "render/layout/LayoutTable.h"
#include "tests/firmware/Keys.h"
#include "tests/forms/ConfigDriver.h"
#include "tests/variables/SetupVariables.h"
#include "uefi/HiiDatabase.h"
#include "ui/ActionObject.h"
#include "ui/FrameObject.h"

namespace controls_test {

using namespace testing_variables;

inline constexpr u32 Tuning = 16;
inline constexpr u16 TuningVarStore = 1;
inline constexpr u16 TuningSize = 64;
inline constexpr Guid FormsListGuid = "3B1C5D7E-9F20-4A6B-8C4D-1E2F3A4B5C6D"_guid;

inline std::vector<VariableSpec> PageVariables()
{
    std::vector<VariableSpec> variables = BoardVariables();
    variables[Tuning] = {.name = u"Tuning", .size = TuningSize, .flags = VariableFlags::EfiVarstore, .varstoreId = 1};
    return variables;
}

class QuestionPage : public ::testing::Test {
protected:
    QuestionPage()
    {
        machine.Attach();
        // Our own strings, as the image carries them: the checkbox's choices, "Auto", the boxes' texts.
        std::ifstream file(TORVEX_STRING_PACKAGE_PATH, std::ios::binary);
        ownStrings_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        EfiHandle image = machine.ImageHandle();
        machine.SystemTable().bootServices->InstallProtocolInterface(&image, &EfiHiiPackageListProtocol::Id,
                                                                     InterfaceType::Native, ownStrings_.data());
        EXPECT_EQ(RegisterOwnStrings(), EFI_SUCCESS);
        EfiGraphicsOutputProtocol* display = machine.Screen().Protocol();
        display->SetMode(display, 1);  // 1024 x 768
        EXPECT_EQ(CreateGraphicsContext(), EFI_SUCCESS);
        if (Graphics())
            Graphics()->layout = &LayoutTable1024;
        action = *ActionObject::Create();
    }

    ~QuestionPage() override
    {
        frame.reset();
        action.reset();
        FreeGraphicsContext();
        driver.reset();
        variables.reset();
        UnregisterOwnStrings();
    }

    // The question that `ifr` holds first (or its first `statement`, under the conditions before it), stored at
    // `offset` with `stored` there and `standard` as its default.
    template <typename Control>
    Control& Show(const IfrBuilder& ifr, ControlType type, u16 offset, std::vector<u8> stored,
                  std::vector<u8> standard = {}, ControlFlags flags = ControlFlags::None, u32 variable = Tuning,
                  std::optional<IfrOpcode> statement = std::nullopt)
    {
        // What an earlier question of the test left goes first.
        frame.reset();
        driver.reset();
        variables.reset();
        std::vector<ControlSpec> specs;
        if (!standard.empty())
            specs.push_back({.variable = variable, .offset = offset, .manufacturing = standard, .standard = standard});
        variables = std::make_unique<SetupVariables>(PageVariables(), specs);
        std::vector<u8> value(TuningSize, 0);
        std::copy(stored.begin(), stored.end(), value.begin() + offset);
        machine.Nvram().Write(u"Tuning", BoardGuid, VariableAttributes::StoredForAll, value);
        EXPECT_EQ(LoadDefaultCopies(), EFI_SUCCESS);
        EXPECT_EQ(VariableCache().Build(), EFI_SUCCESS);

        const auto list = ifr.PackageList(FormsListGuid);
        EXPECT_TRUE(list);
        driver = std::make_unique<ConfigDriver>(machine, std::vector<u8>{}, *list);
        forms = *IfrSource::CopyOf(ifr.Opcodes());
        // The statement is the first opcode of its kind; what comes before it is its condition.
        auto op = IfrOp::At(forms->View());
        const u8* condition = nullptr;
        while (op && statement && !op->Is(*statement)) {
            condition = condition ? condition : op->Address();
            op = op->Next();
        }
        EfiIfrQuestionHeader header{};
        if (op && op->Length() >= sizeof(EfiIfrOpHeader) + sizeof(header))
            std::memcpy(&header, op->Address() + sizeof(EfiIfrOpHeader), sizeof(header));
        record = {.package = driver->package,
                  .variableIndex = variable,
                  .questionId = header.questionId,
                  .controlType = static_cast<u16>(type),
                  .flags = ControlFlags::Valid | flags,
                  .question = reinterpret_cast<u64>(op ? op->Address() : forms->View().data()),
                  .condition = reinterpret_cast<u64>(condition),
                  .width = static_cast<u16>(standard.size()),
                  .valueWidth = static_cast<u16>(standard.size())};

        frame = std::make_unique<FrameObject>();
        frame->Initialize(LayoutTable1024.frames[0]);
        EXPECT_EQ(frame->AddControl(record), EFI_SUCCESS);
        ControlBase* control = frame->Control(0);
        EXPECT_NE(control, nullptr);
        control->SetFocus(true);
        return static_cast<Control&>(*control);
    }

    EFI_STATUS Press(ControlBase& control, hosted::Key key)
    {
        action->kind = ActionKind::Key;
        action->key = KeyData{.scanCode = key.scan, .character = key.character};
        return control.HandleAction(*action);
    }
    void Type(ControlBase& control, std::u16string_view text)
    {
        for (const char16_t c : text)
            Press(control, hosted::Key(c));
    }
    EFI_STATUS Tick(ControlBase& control, u32 ticks = 1)
    {
        action->kind = ActionKind::Ticks;
        action->ticks = ticks;
        return control.HandleAction(*action);
    }

    std::vector<u8> Cached(u16 offset, u16 width, u32 variable = Tuning)
    {
        std::vector<u8> value(width);
        EXPECT_EQ(VariableCache().ReadValue(variable, offset, value), EFI_SUCCESS);
        return value;
    }

    Machine machine;
    std::unique_ptr<SetupVariables> variables;
    std::unique_ptr<ConfigDriver> driver;
    std::shared_ptr<IfrSource> forms;
    SetupControlRecord record{};
    std::unique_ptr<FrameObject> frame;
    std::unique_ptr<ActionObject> action;

private:
    std::vector<u8> ownStrings_;
};

}  // namespace controls_test
