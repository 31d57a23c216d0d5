#include "core/support/FirmwareVolume.h"
#include "render/GraphicsContext.h"
#include "render/text/Fonts.h"
#include "render/text/TextMeasure.h"
#include "tests/render/images/fuzz/FuzzFirmware.h"

// The fuzzer has no screen: sizes are always given.
GraphicsContext* Graphics()
{
    return nullptr;
}

// Nor firmware volumes: the package is the input.
Result<Buffer> ReadRawSectionFromAnyFv(const Guid&)
{
    return Error(EFI_NOT_FOUND);
}

// Opens the bytes as a font package, then measures, wraps and renders a line of every script in it.
extern "C" int LLVMFuzzerTestOneInput(const u8* data, usize size)
{
    AttachFuzzFirmware();
    auto package = Buffer::CopyOf({data, size});
    if (!package || Failed(LoadFontsFrom(std::move(*package))))
        return 0;
    constexpr StringView Line = u"Setup Ñ Загрузка 설정 設定 设置 → \uE000";
    for (const u16 size : {u16(8), u16(26)}) {
        (void)GetStringPixelExtent(Line, size, size);
        (void)WrapTextByPixels(Line, size, size, 60);
        (void)RenderString(Line, size, size, 0xFFFFFF);
    }
    FreeFonts();
    return 0;
}
