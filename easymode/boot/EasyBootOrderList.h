// Easy mode's boot priority list: the boot options as item buttons that the user drags into order, a separator whose
// "Disable" entry opens the disabled options to enable one again, and for a legacy option the order of its group's
// devices with their own disabled list. Four states show one list each: the options, the disabled options, the
// current legacy option's devices and its disabled devices; a back button and Esc lead from the inner ones outwards.
// Every change goes straight into the setup variable cache through the model.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "easymode/boot/BootPriorityModel.h"
#include "render/Layer.h"
#include "ui/ControlBase.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/ItemList.h"

// Where the list lies in its tile and the panel font, as the tile gives them.
struct BootListGeometry {
    u16 width = 0;
    u16 height = 0;
    u16 x = 0;
    u16 y = 0;
    u16 fontWidth = 0;
    u16 fontHeight = 0;
};

// The looks of one screen size.
struct BootListLayout {
    u32 screenWidth;
    u32 screenHeight;
    std::array<Guid, 4> arrows;  // Up, up focused, down, down focused.
    std::array<Guid, BootItemKindCount> icons;
    std::array<Guid, BootItemKindCount> focusedIcons;
    std::array<Guid, BootItemKindCount> largeIcons;
    Guid grip;
    Guid focusedGrip;
    Guid back;
    Guid focusedBack;
    std::array<Guid, 5> shadow;  // The floating item's shadow: bottom left, top right, corner, bottom, right.
    u16 titleFont;
    u16 maxLines;
    u16 itemHeight;
    u16 arrowHeight;
    u16 innerBorder;
    u16 sideMargin;
    u16 topMargin;
    u16 rowGap;
    u16 fullLineSpacing;
    u16 iconAreaWidth;
    u16 iconHeight;
    u16 iconGap;
    u16 otherFont;
    u16 currentFont;
    // The floating item at its full size, and what each of the pick-up's smaller frames takes off it.
    u16 floatWidth;
    u16 floatHeight;
    u16 floatWidthStep;
    u16 floatHeightStep;
};

// The 1920 record serves the 1920-wide screens; every other size takes the 1024 one.
const BootListLayout& ChooseBootListLayout(u32 screenWidth, u32 screenHeight);

enum class BootListState : u16 {
    Options = 1,
    DisabledOptions = 2,
    Devices = 3,
    DisabledDevices = 4,
};

class EasyBootOrderList : public ControlBase {
public:
    // Called while an item is dragged, to show the tile at once; EFI_SUCCESS when it drew.
    using RedrawHook = std::function<EFI_STATUS(EasyBootOrderList& list)>;

    static Result<std::unique_ptr<EasyBootOrderList>> Create();
    EasyBootOrderList() = default;
    ~EasyBootOrderList() override;

    using ControlBase::Initialize;
    // Builds the model and every list; EFI_SUCCESS also without boot options, when the list stays empty.
    EFI_STATUS Initialize(const BootListGeometry& geometry);
    // Takes what others changed in the cached orders, then shows the current state's list.
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;
    EFI_STATUS SetFocus(bool on) override;
    EFI_STATUS SetPosition(u16 newX, u16 newY) override;
    EFI_STATUS SetDimensions(u16, u16) override { return EFI_SUCCESS; }

    // The tile's panel, which the items are painted over translucently: its place once, its pixels at every draw.
    void SetDrawArea(const Rect& area) { drawArea_ = area; }
    void SetDrawTarget(Surface pixels) { drawTarget_ = pixels; }

    BootListState State() const { return state_; }
    const BootPriorityModel& Model() const { return model_; }
    // The list that the current state shows, or null.
    ItemList* CurrentList();
    u16 CurrentOption() const { return currentOption_; }

    RedrawHook redrawHook;

private:
    struct ItemImages {
        PixelImage normal;
        PixelImage focused;
    };
    struct DeviceLists {
        std::unique_ptr<ItemList> devices;
        std::unique_ptr<ItemList> disabled;
    };

    EFI_STATUS LoadImages();
    EFI_STATUS BuildLists();
    Result<std::unique_ptr<ItemList>> MakeList(u16 itemCount, const Rect& rect, bool alwaysScrolls, bool grips);
    void PaintItem(ItemList& list, u16 index, bool translucent);
    void PaintIcons(ItemList& list, u16 index, BootItemKind kind, bool grip);
    BootItemKind DeviceKind(u16 option, u16 device) const;

    void LoadOptionOrder(ItemList& list);
    void LoadDisabledOptionOrder(ItemList& list);
    void LoadDeviceOrder(u16 option, ItemList& list);
    void LoadDisabledDeviceOrder(u16 option, ItemList& list);
    void CommitOptionOrder();
    void CommitDeviceOrder(u16 option);
    void UpdateOptionTexts();
    StringId TextId(usize slot, const String& text);

    EFI_STATUS HandleInList(ItemList& list, ActionObject& action);
    void Enter(BootListState state);
    void Back();
    void HideAll();
    void DrawTitle();
    void DrawCorner();
    // The item that is dragged floats above the list, a little larger than its place and with a shadow; frame 2 is
    // its full size, frames 0 and 1 the smaller ones of the pick-up.
    EFI_STATUS BuildFloatFrames();
    void DrawFloat(ItemList& list, u16 index, usize frame);
    void PickUp(ItemList& list, u16 index);
    void PutBackUnderFloat();

    const BootListLayout* layout_ = nullptr;
    BootListGeometry geometry_;
    BootPriorityModel model_;
    BootListState state_ = BootListState::Options;
    u16 currentOption_ = 0;

    std::unique_ptr<ItemList> options_;
    std::unique_ptr<ItemList> disabledOptions_;
    std::vector<DeviceLists> deviceLists_;  // By item; empty for the options that are not legacy.
    std::unique_ptr<ButtonControl> back_;
    std::unique_ptr<Layer> corner_;
    std::unique_ptr<Layer> float_;
    std::array<PixelImage, 3> floatBodies_;
    std::array<PixelImage, 5> shadow_;
    std::unique_ptr<Layer> title_;

    Rect optionsRect_{};
    Rect innerRect_{};  // The disabled options and every device list.
    std::optional<Rect> drawArea_;
    Surface drawTarget_{};

    std::array<ItemImages, BootItemKindCount> icons_;
    std::array<PixelImage, BootItemKindCount> largeIcons_;
    ItemImages grip_;
    std::vector<StringId> optionTextIds_;
};
