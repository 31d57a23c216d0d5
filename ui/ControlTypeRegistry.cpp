#include "ui/ControlTypeRegistry.h"

#include "ui/FrameObject.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/OneOf.h"
#include "ui/controls/OrderedList.h"
#include "ui/controls/Password.h"
#include "ui/controls/SimpleControls.h"
#include "ui/controls/Submenu.h"
#include "ui/controls/TabBar.h"
#include "ui/controls/TextBlock.h"

namespace {

// In the order in which they are tried; the row of type None ends the table. The rows of the classes that are not
// in the driver yet are the comments, each in its place.
constexpr ControlTypeRow Rows[] = {
    {ControlType::TabBar, &CreateControl<SetupTabBarControl>, &TabJumpCallback},
    {ControlType::Reference, &CreateControl<SetupSubmenuControl>, &GoToPageCallback},
    {ControlType::Label, &CreateControl<SetupLabelControl>, nullptr},
    {ControlType::Text, &CreateControl<SetupTextControl>, nullptr},
    {ControlType::String, &CreateControl<SetupStringControl>, &ValueChangedCallback},
    {ControlType::OneOf, &CreateControl<SetupOneOfControl>, &ValueChangedCallback},
    {ControlType::Checkbox, &CreateControl<SetupOneOfControl>, &ValueChangedCallback},
    {ControlType::Subtitle, &CreateControl<TextBlockControl>, nullptr},
    {ControlType::Numeric, &CreateControl<SetupNumericControl>, &ValueChangedCallback},
    {ControlType::OrderedList, &CreateControl<SetupOrderedListControl>, &ValueChangedCallback},
    {ControlType::Password, &CreateControl<SetupPasswordControl>, &PasswordChangedCallback},
    {ControlType::Action, &CreateControl<SetupActionControl>, nullptr},
    {ControlType::ResetButton, &CreateControl<SetupResetControl>, nullptr},
    {ControlType::None, nullptr, nullptr},
};

}  // namespace

std::span<const ControlTypeRow> ControlTypeRegistry()
{
    return std::span(Rows).first(std::size(Rows) - 1);
}

const ControlTypeRow* FindControlType(ControlType type)
{
    for (const ControlTypeRow& row : ControlTypeRegistry()) {
        if (row.type == type)
            return &row;
    }
    return nullptr;
}
