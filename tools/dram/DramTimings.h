// What the DRAM tweaker knows of the memory: its own copy of the memory tweak service's timing sets for every slot,
// the user's marks (at most one timing set per parameter, in any slot), and the writing of the marked values into
// the board's "Setup" through the form browser's working copy, each held to the bounds that the board takes.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "core/support/Strings.h"
#include "platform/MemoryTweak.h"

inline constexpr u16 NoDramIndex = 0xFFFF;

struct DramRowRecord {
    std::array<u16, DramTimingColumns> values{};
    std::array<String, DramTimingColumns> texts;
    bool available = false;
};

// One slot as it was when the tweaker opened.
struct DramGroupRecord {
    u16 groupIndex = 0;
    bool present = false;
    std::array<DramRowRecord, DramTimingRows> rows;
    std::array<String, DramModuleInfoTexts> info;

    const String& Info(DramModuleInfo which) const { return info[static_cast<usize>(which)]; }
};

// A slot that holds a module, as its tab.
struct DramTabRecord {
    u16 groupIndex = NoDramIndex;
    String name;
};

// The mark of one timing parameter.
struct DramTimingSelection {
    bool marked = false;
    u16 group = NoDramIndex;
    u16 row = NoDramIndex;
    u16 column = NoDramIndex;
    u16 value = 0;
};

class DramTimingTable {
public:
    // Reads the service, and hands it the slot that the tweaker opens on. Without the service, or when its refresh
    // fails, the table stays empty and the status says why.
    EFI_STATUS Load(u16 pageId);

    u16 RowCount() const { return rowCount_; }
    u16 ColumnCount() const { return columnCount_; }
    bool Empty() const { return tabs.empty(); }
    // A row that the current slot offers; an unavailable row is neither shown nor marked.
    bool RowAvailable(u16 group, u16 row) const;
    const String& CellText(u16 group, u16 row, u16 column) const;

    // A marked cell takes its value from the tweaker's copy; an unmarked one clears the parameter's mark.
    void Mark(u16 group, bool marked, u16 row, u16 column);
    // Enter or a click on a cell: the mark of its parameter goes there, or goes away when it is there already.
    void Toggle(u16 group, u16 row, u16 column);
    // Enter or a click on a row's header: every parameter marked in that row, or, when they all are already, none.
    void MarkRow(u16 group, u16 row);
    usize MarkCount() const;

    std::vector<String> rowNames;
    std::vector<String> columnNames;
    std::vector<DramGroupRecord> groups;
    std::vector<DramTabRecord> tabs;
    std::vector<DramTimingSelection> selections;  // One per parameter.

private:
    u16 rowCount_ = 0;
    u16 columnCount_ = 0;
};

// The text of the confirmation: a line for each marked parameter, with its name and the marked cell's text.
String BuildDramConfirmationText(const DramTimingTable& table);

// Writes the marked values into the working copy of "Setup", every other byte as it was read. An error when
// "Setup" cannot be read or written, or the service is gone.
EFI_STATUS ApplyDramTimingsToSetup(std::span<const DramTimingSelection> selections);

// The board stores the speeds of a third of a hundred rounded up.
u16 NormalizeDramSpeed(u16 mhz);

// A text of the service's, to its terminator or to `limit` characters, whichever comes first.
String BoundedServiceText(const char16_t* text, usize limit);
