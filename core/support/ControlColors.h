// The colour scheme of the setup controls: fifteen EFI text attributes, which a board maker may change through the
// hook point (GetControlColors, ui/ControlBase.h). The table is writable: while a frame creates its controls, its
// backgrounds hold the frame's own.
#pragma once

#include <array>

#include "uefi/Types.h"

struct ControlColors {
    enum Slot : u8 {
        TextBackground = 0,  // Text and option controls.
        TextForeground = 1,
        Background2 = 2,
        Foreground3 = 3,
        FocusedBackground = 4,
        FocusedForeground = 5,
        ButtonBackground = 6,  // Reset, label, action and password controls.
        ButtonForeground = 7,
        Background8 = 8,
        Foreground9 = 9,
        Attribute10 = 10,
        Attribute11 = 11,
        Attribute12 = 12,
        Attribute13 = 13,
        Background14 = 14,
        Count = 15,
    };

    u8& operator[](Slot slot) { return attributes[slot]; }
    u8 operator[](Slot slot) const { return attributes[slot]; }

    std::array<u8, Count> attributes;
};

// The table that the engine's default hands out.
ControlColors& ControlColorTable();
// The hook point's default: the table as it stands.
void DefaultControlColors(ControlColors& colors);

// While a frame creates its controls they take the frame's background: the table's background slots hold it for
// the length of a scope, and the table is put back afterwards.
class [[nodiscard]] ScopedControlBackground {
public:
    explicit ScopedControlBackground(u8 background);
    ~ScopedControlBackground() { ControlColorTable() = saved_; }
    ScopedControlBackground(const ScopedControlBackground&) = delete;
    ScopedControlBackground& operator=(const ScopedControlBackground&) = delete;

private:
    ControlColors saved_;
};
