// The console's text output: a grid of cells that tests read as text, drawn into the display's frame buffer with the
// firmware's own font when there is a display.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "uefi/SimpleTextOut.h"

namespace hosted {

class Display;

class TextConsole {
public:
    explicit TextConsole(Display* display);

    EfiSimpleTextOutputProtocol* Protocol() { return &instance_.protocol; }

    usize Columns() const { return columns_; }
    usize Rows() const { return rows_; }
    // The text of a row, without its trailing spaces.
    std::u16string Row(usize row) const;
    bool Shows(std::u16string_view text) const;
    usize AttributeAt(usize column, usize row) const { return cells_.at(row * columns_ + column).attribute; }
    // Everything written since the machine was made, whatever was cleared or scrolled away since.
    const std::u16string& Transcript() const { return transcript_; }

private:
    struct Cell {
        char16_t character = u' ';
        usize attribute = 0x07;
    };
    struct Instance {
        EfiSimpleTextOutputProtocol protocol;
        TextConsole* owner;
    };
    static TextConsole& Of(EfiSimpleTextOutputProtocol* self);
    static EFI_STATUS EFIAPI Reset(EfiSimpleTextOutputProtocol* self, bool extended);
    static EFI_STATUS EFIAPI OutputString(EfiSimpleTextOutputProtocol* self, const char16_t* string);
    static EFI_STATUS EFIAPI TestString(EfiSimpleTextOutputProtocol* self, const char16_t* string);
    static EFI_STATUS EFIAPI QueryMode(EfiSimpleTextOutputProtocol* self, usize mode, usize* columns, usize* rows);
    static EFI_STATUS EFIAPI SetMode(EfiSimpleTextOutputProtocol* self, usize mode);
    static EFI_STATUS EFIAPI SetAttribute(EfiSimpleTextOutputProtocol* self, usize attribute);
    static EFI_STATUS EFIAPI ClearScreen(EfiSimpleTextOutputProtocol* self);
    static EFI_STATUS EFIAPI SetCursorPosition(EfiSimpleTextOutputProtocol* self, usize column, usize row);
    static EFI_STATUS EFIAPI EnableCursor(EfiSimpleTextOutputProtocol* self, bool visible);

    std::vector<std::pair<usize, usize>> Modes() const;
    void Put(char16_t character);
    void Scroll();
    void Draw(usize column, usize row);

    Display* display_;
    Instance instance_;
    EfiSimpleTextOutputMode mode_{};
    usize columns_ = 80;
    usize rows_ = 25;
    std::vector<Cell> cells_;
    std::u16string transcript_;
};

}  // namespace hosted
