// A check of text on the real firmware: it opens the setup screen at the display's size, loads the font package that
// the build made, and draws a line in each of the eight languages at the screen's font size, in the colours and boxes
// that the screens use. test_text.py reads what it says on the debug console and looks at the screen.
#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "render/GraphicsScreen.h"
#include "render/text/Fonts.h"
#include "render/text/LayerHelpers.h"
#include "runtime/Hardware.h"
#include "tests/emulated/CheckSupport.h"
#include "uefi/SimpleTextIn.h"

// Laid down by TextCheckFonts.s.
extern "C" const u8 textCheckFontsStart[];
extern "C" const u8 textCheckFontsEnd[];

namespace {

using check::Say;

constexpr u32 Background = 0x101C24;

// Texts of the string package in each of its languages, whose characters the font package must hold.
constexpr StringView Lines[] = {
    u"English: Torvex Setup Utility - Copyright (C) 2026 Torvex",
    u"Español: Utilidad de configuración Torvex",
    u"Deutsch: Torvex Setup-Programm",
    u"Русский: Программа настройки Torvex",
    u"한국어: Torvex 설정 유틸리티 → ←",
    u"日本語: Torvex セットアップユーティリティ",
    u"简体中文: Torvex 设置程序",
    u"繁體中文: Torvex 設定程式",
};

// The characters of the lines that their font does not have, which would show as its missing-glyph box.
i32 MissingGlyphs()
{
    FontSet& fonts = *Fonts();
    i32 missing = 0;
    for (const StringView line : Lines)
        for (const char16_t c : line)
            missing += FT_Get_Char_Index(fonts.FaceFor(c), c) == 0 ? 1 : 0;
    return missing;
}

EFI_STATUS DrawLines(std::unique_ptr<Layer>& background)
{
    GraphicsContext& context = *Graphics();
    TRY(CreateLayer(background));
    background->SetPixels(TRY(PixelImage::Allocate(context.width, context.height, Background)));
    background->composition.keyEnabled = false;
    background->callback = LayerCallback::ClearDirtyAfterBlit;
    QueueLayer(*background);
    context.backgroundLayer = background.get();

    // The base sizes of the two layouts.
    const u16 size = context.width == 1920 ? 26 : 16;
    const i32 pitch = size + 12;
    i32 y = pitch;
    for (const StringView line : Lines) {
        TRY(DrawText(40, y, context.width - 80, pitch, line, size, size, TextFlags::Left, 0xFFFFFF, KeyColour));
        y += pitch;
    }
    // A focused control, a grayed one, console colours and a cut line, as the pages draw them.
    TRY(DrawControlText(40, y, 480, pitch, u"Fast Boot [Enabled]", size, size, true, 0));
    TRY(DrawControlText(560, y, 480, pitch, u"Secure Boot [Disabled]", size, size, false, ControlGrayedOut));
    y += pitch;
    TRY(DrawTextWithAttribute(40, y, u"White on blue, as the console shows it", size, size, 0x1F));
    y += pitch;
    TRY(DrawTextLine(40, y, 10 * size, pitch, u"A line far too long for the box it is given", size, size,
                     TextFlags::SingleLine, 0x00FCFF, KeyColour));
    y += pitch;
    const String escaped = u"Colour: \x1B[0;31;40mred \x1B[0;32;40mgreen \x1B[1;33;40myellow";
    TRY(DrawText(40, y, 900, pitch, escaped, size, size, TextFlags::Left, 0xFFFFFF, KeyColour));
    FlushLayers();
    Say("text: lines %d pitch %d size %d missing %d", i32(std::size(Lines)), pitch, i32(size), MissingGlyphs());
    return EFI_SUCCESS;
}

}  // namespace

extern "C" EFI_STATUS EFIAPI TextCheckEntry(EfiHandle image, EfiSystemTable* systemTable)
{
    AttachToFirmware(image, systemTable);
    BootServices().SetWatchdogTimer(0, 0, 0, nullptr);
    if (const EFI_STATUS opened = OpenGraphicsScreen(); Failed(opened)) {
        Say("text: screen not opened: %r", opened);
        return opened;
    }
    auto package = Buffer::CopyOf({textCheckFontsStart, textCheckFontsEnd});
    if (!package) {
        Say("text: no memory for the fonts");
        return EFI_OUT_OF_RESOURCES;
    }
    if (const EFI_STATUS loaded = LoadFontsFrom(std::move(*package)); Failed(loaded)) {
        Say("text: fonts not loaded: %r", loaded);
        return loaded;
    }
    std::unique_ptr<Layer> background;
    if (const EFI_STATUS drawn = DrawLines(background); Failed(drawn)) {
        Say("text: not drawn: %r", drawn);
        return drawn;
    }
    Say("text: drawn");
    EfiSimpleTextInputProtocol* in = SystemTable().conIn;
    for (;;) {
        usize index = 0;
        BootServices().WaitForEvent(1, &in->waitForKey, &index);
    }
}
