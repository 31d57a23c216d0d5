#include "ui/dialogs/HeldBox.h"

#include <utility>

#include "core/support/Pool.h"
#include "render/Layer.h"
#include "ui/dialogs/BoxScreen.h"

HeldBox::HeldBox() = default;

HeldBox::~HeldBox()
{
    Close();
}

EFI_STATUS HeldBox::Open(StringView title, StringView message, MessageBoxType type)
{
    Close();
    const EFI_STATUS status = Make(title, message, type);
    if (Failed(status))
        Close();
    return status;
}

EFI_STATUS HeldBox::Make(StringView title, StringView message, MessageBoxType type)
{
    screen_ = TRY(TryMake<BoxScreen>());
    TRY(screen_->Status());
    auto box = TRY(TryMake<MessageBoxWindow>());
    TRY(box->Initialize(title, message));
    box->SetStyle(box->style & ~WindowStyle::CloseButton);
    TRY(box->SetType(std::to_underlying(type)));
    box_ = std::move(box);
    return EFI_SUCCESS;
}

EFI_STATUS HeldBox::Draw()
{
    if (!box_)
        return EFI_NOT_READY;
    TRY(box_->Draw());
    FlushLayers();
    return EFI_SUCCESS;
}

void HeldBox::Close()
{
    box_.reset();
    screen_.reset();
}
