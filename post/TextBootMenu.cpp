#include "post/TextBootMenu.h"

#include <algorithm>
#include <vector>

#include "core/support/Firmware.h"
#include "core/support/Hooks.h"
#include "core/support/PostState.h"
#include "post/BootMenuState.h"
#include "post/Launcher.h"
#include "post/PostScreen.h"
#include "post/TextShadowScreen.h"
#include "uefi/SimpleTextIn.h"
#include "uefi/SimpleTextOut.h"

namespace {

// The menu's place on the text screen, in cells.
constexpr usize FrameLeft = 17;
constexpr usize FrameWidth = 35;
constexpr usize TitleColumn = 30;
constexpr usize TitleRow = 8;
constexpr usize EntryColumn = 20;
constexpr usize FirstEntryRow = 10;
constexpr usize MarkColumn = 50;
constexpr usize VisibleEntries = 8;
constexpr usize EntryWidth = 43;  // Cells that a row's text is cleared over.
constexpr u8 Normal = 0x07;
constexpr u8 Bright = 0x0F;

// Longer names are cut to their first 25 characters and "...".
constexpr usize NameLimit = 28;
constexpr usize NameKept = 25;

constexpr u32 EscapeKey = 0x170000;
constexpr u32 UpKey = 0x10000;
constexpr u32 DownKey = 0x20000;
constexpr u32 EnterKey = 13;

struct Row {
    u16 index;  // The boot-menu index that choosing the row boots.
    String name;
};

// The menu's rows: one per entry that has a name, each with a copy of its name cut to fit.
std::vector<Row> MenuRows()
{
    std::vector<Row> rows;
    const auto& names = BootMenu().names;
    for (usize index = 0; index < names.size(); ++index) {
        if (!names[index])
            continue;
        String name = *names[index];
        if (name.size() > NameLimit)
            name = name.substr(0, NameKept) + u"...";
        rows.push_back({static_cast<u16>(index), std::move(name)});
    }
    return rows;
}

class TextMenu {
public:
    explicit TextMenu(std::vector<Row> rows) : rows_(std::move(rows)), visible_(std::min(rows_.size(), VisibleEntries))
    {
    }

    void Draw() const
    {
        DrawStringAt(TitleColumn, TitleRow, u"BBS MENU", Bright);
        DrawTextBoxFrame(TitleRow - 1, FrameWidth, 3);
        for (usize slot = 0; slot < visible_; ++slot) {
            const usize row = FirstEntryRow + slot;
            DrawStringAt(EntryColumn, row, String(EntryWidth - 12, u' '), Normal);
            const usize entry = first_ + slot;
            DrawStringAt(EntryColumn, row, rows_[entry].name, entry == current_ ? Bright : Normal);
            DrawStringAt(MarkColumn, row, u" ", 0);
        }
        DrawTextBoxFrame(FirstEntryRow - 1, FrameWidth, visible_ + 2);
        const TextScreenSize size = TextSize();
        if (size.rows > FirstEntryRow - 1) {
            DrawStringAt(FrameLeft, FirstEntryRow - 1, u"\u251C", 0);
            DrawStringAt(FrameLeft + FrameWidth - 1, FirstEntryRow - 1, u"\u2524", 0);
        }
        // Marks for the entries that the window does not show, where their rows are on the screen.
        const usize lastRow = FirstEntryRow + visible_ - 1;
        if (first_ + visible_ < rows_.size() && lastRow < size.rows)
            DrawStringAt(MarkColumn, lastRow, u"\u25BC", 0);
        if (first_ > 0 && FirstEntryRow < size.rows)
            DrawStringAt(MarkColumn, FirstEntryRow, u"\u25B2", 0);
        MarkShadowRowsDirty(0, size.rows - 1);
        FlushShadowScreen();
    }

    void Up()
    {
        if (current_ == 0)
            return;
        --current_;
        first_ = std::min(first_, current_);
    }

    void Down()
    {
        if (current_ + 1 >= rows_.size())
            return;
        ++current_;
        if (current_ >= first_ + visible_)
            first_ = current_ + 1 - visible_;
    }

    u16 CurrentIndex() const { return rows_[current_].index; }
    u16 FirstIndex() const { return rows_.front().index; }
    bool Empty() const { return rows_.empty(); }

private:
    std::vector<Row> rows_;
    usize visible_;
    usize first_ = 0;
    usize current_ = 0;
};

// Keys typed before the menu stood on the screen do not choose from it.
void DiscardWaitingKeys(EfiSimpleTextInputProtocol& in)
{
    EfiInputKey key{};
    while (in.ReadKeyStroke(&in, &key) == EFI_SUCCESS) {
    }
}

std::optional<u32> ReadKeyCode(EfiSimpleTextInputProtocol& in)
{
    usize index = 0;
    if (Failed(BootServices().WaitForEvent(1, &in.waitForKey, &index)))
        return std::nullopt;
    EfiInputKey key{};
    if (Failed(in.ReadKeyStroke(&in, &key)))
        return 0;
    return (u32(std::to_underlying(key.scanCode)) << 16) | key.unicodeChar;
}

}  // namespace

void ShowTextBootMenu()
{
    EfiSimpleTextOutputProtocol* out = SystemTable().conOut;
    EfiSimpleTextInputProtocol* in = SystemTable().conIn;
    if (!out)
        return;
    SetConsoleTextMode();
    FillScreenBlack();
    ClearTextScreen(Normal);
    CreateShadowScreens();
    TextMenu menu(MenuRows());
    if (menu.Empty() || !in)
        return;
    menu.Draw();
    out->SetCursorPosition(out, EntryColumn, FirstEntryRow);
    for (;;) {
        DiscardWaitingKeys(*in);
        const auto code = ReadKeyCode(*in);
        if (!code)
            return;
        switch (*code) {
        case EscapeKey:
            BootMenu().selection = menu.FirstIndex();
            CallHook(HookBeforeBootOptions);
            return;
        case EnterKey:
            BootMenu().selection = menu.CurrentIndex();
            return;
        case UpKey:
            menu.Up();
            break;
        case DownKey:
            menu.Down();
            break;
        default:
            break;
        }
        menu.Draw();
    }
}

void BootTextMenuChoice()
{
    if (!Post().setupRequested)
        LaunchBootMenuEntry(BootMenu().selection, true);
}
