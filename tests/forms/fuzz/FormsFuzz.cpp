#include <vector>

#include "core/forms/IfrParser.h"
#include "core/forms/IfrQuestions.h"
#include "core/support/Firmware.h"
#include "tests/render/images/fuzz/FuzzFirmware.h"
#include "uefi/HiiDatabase.h"

namespace {

// Refresh groups get events that nothing signals.
EFI_STATUS EFIAPI CreateEventEx(EventType, Tpl, EfiEventNotify, void*, const Guid*, EfiEvent* event)
{
    static u8 events;
    *event = reinterpret_cast<EfiEvent>(&events);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI CloseEvent(EfiEvent)
{
    return EFI_SUCCESS;
}

}  // namespace

// What a signal of a refresh group would do needs the whole engine; nothing signals one here.
void RefreshEventNotify(const SetupControlRecord&) {}

// The bytes are the opcodes of a forms package. Whatever the parser made of them is read back as the rest of the
// engine would: every control's opcode through the accessors.
extern "C" int LLVMFuzzerTestOneInput(const u8* data, usize size)
{
    AttachFuzzFirmware();
    BootServices().CreateEventEx = CreateEventEx;
    BootServices().CloseEvent = CloseEvent;
    if (size > 0xFFFFFF - sizeof(EfiHiiPackageHeader))
        return 0;

    std::vector<u8> package(sizeof(EfiHiiPackageHeader));
    package.insert(package.end(), data, data + size);
    const EfiHiiPackageHeader header{static_cast<u32>(package.size()), std::to_underlying(HiiPackageType::Forms)};
    std::memcpy(package.data(), &header, sizeof(header));
    const IfrSource source(package);

    FormLists lists;
    FormParseSettings settings;
    {
        FormParser parser(lists, settings);
        parser.ParseFormPackage(package, nullptr);
    }
    for (u32 page = 1; page < lists.PageCount(); ++page) {
        for (u32 index = 0; index < lists.Page(page).controlCount; ++index) {
            const SetupControlRecord& control = lists.PageControl(page, index);
            GetControlStorageWidth(control);
            const auto question = QuestionOpcodeOf(control);
            if (!question)
                continue;
            GetPromptStringId(*question);
            GetHelpStringId(*question);
            GetQuestionMinimum(*question);
            GetQuestionMaximum(*question);
            const u32 variable = control.variableIndex;
            GetQuestionVarOffset(*question, variable < lists.VariableCount() ? &lists.Variable(variable) : nullptr);
            if (const auto condition = ConditionOpcodeOf(control))
                GetSuppressIfValue(*condition, *question);
        }
    }
    QuestionRefreshEvents().Clear();
    return 0;
}
