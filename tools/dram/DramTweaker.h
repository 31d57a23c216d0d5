// The DRAM tweaker: one modal page over the setup screen where the user picks, for each timing parameter, the value
// of one of the timing sets that the module in a slot offers, and confirms them with Ok, which writes them into the
// working copy of "Setup". The easy mode's DRAM tile opens it on a slot, and other drivers through the entry that
// it stores in the memory tweak service.
#pragma once

#include <memory>
#include <vector>

#include "ActionCode.h"
#include "render/Layer.h"
#include "tools/dram/DramPageLayout.h"
#include "tools/dram/DramTimings.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/DropDownList.h"
#include "ui/widgets/SkinnedButton.h"

enum class DramFocus : u32 {
    SlotSelector = 0,
    RowHeaders = 1,
    Cells = 2,
    OkButton = 3,
};

// A translucent skinned panel over the setup screen: its one state image is the page's background with the
// module's lines, the names and the grid; the cursor, the highlight and the marks go over it at every draw.
class DramTweakerPage : public SkinnedButton {
public:
    DramTweakerPage() = default;
    ~DramTweakerPage() override;

    using SkinnedButton::Initialize;
    // Chooses the layout, loads the timing data and opens on the tab of the slot `pageId`, or the first one.
    EFI_STATUS Initialize(u16 pageId);
    EFI_STATUS Draw() override;
    // EFI_ABORTED closes the page: Esc, or Ok once its confirmation is done.
    EFI_STATUS HandleAction(ActionObject& action) override;

    // Ok: the confirmation of the marked values, and on its Ok their writing into "Setup".
    void ConfirmDramTimingUpdate();

    DramTimingTable table;
    const DramPageLayout* layout = nullptr;
    const DramPageGeometry* geometry = nullptr;
    u16 currentTab = 0;
    DramFocus focusArea = DramFocus::SlotSelector;
    u16 highlightRow = 0;
    u16 highlightColumn = 0;
    u16 cursorRow = 0;
    u16 cursorColumn = 0;
    u16 headerRow = 0;
    bool gridReload = true;
    bool okActivated = false;

    u16 CurrentGroup() const { return currentTab < table.tabs.size() ? table.tabs[currentTab].groupIndex : 0; }
    // The table's place on the screen.
    Rect GridRect() const;
    Rect HeaderRect() const;

private:
    EFI_STATUS HandleSlotSelector(ActionObject& action, ActionCode code);
    EFI_STATUS HandleCells(ActionObject& action, ActionCode code);
    EFI_STATUS HandleRowHeaders(ActionObject& action, ActionCode code);
    EFI_STATUS HandleOkButton(ActionObject& action, ActionCode code);
    void OpenSlotList();
    void CloseSlotList();
    void ChooseTab(u16 tab);
    void FollowCursor();
    void FollowHeader();
    bool RowShown(u16 row) const { return table.RowAvailable(CurrentGroup(), row); }

    EFI_STATUS CreateButtons();
    EFI_STATUS BuildStaticImage();
    void PaintDynamic(Surface pixels);
    // The highlight, the cursor and the marks are painted over the composed pane in the layer; what they cover is
    // kept first and put back at the next draw, so that the pane is composed only when it changes.
    void KeepUnder(Surface pixels, const Rect& rect);
    void PutBackUnder(Surface pixels);
    void PlaceTable();
    i32 Left() const { return geometry->x; }
    i32 Top() const { return geometry->y; }

    u16 nameWidth_ = 0;
    i32 gridX_ = 0;  // On the screen.
    i32 gridY_ = 0;
    // The page's content that changes only with the slot, until it is blended into the layer; the page keeps no
    // copy of it beside the layer, which holds it composed over the screen under the page.
    PixelImage static_;
    bool paneBuilt_ = false;
    struct Covered {
        Rect rect;
        PixelImage pixels;
    };
    std::vector<Covered> covered_;
    LoadedImage icon_;
    LoadedImage cursor_;
    LoadedImage mark_;
    std::unique_ptr<ButtonControl> slotButton_;
    std::unique_ptr<ButtonControl> okButton_;
    std::unique_ptr<DropDownList> slotList_;  // Only while it is open.
    std::vector<StringId> slotNameIds_;
    bool slotChosen_ = false;
    String slotLabel_;
    String okLabel_;
};

// Runs the page until the user closes it. The handle is not used: the page's texts are our own.
EFI_STATUS RunDramTweaker(HiiHandle handle, u16 pageId);
// Stores RunDramTweaker in the memory tweak service, when there is one, for other drivers. It draws nothing.
bool InstallDramTweakerEntry();
