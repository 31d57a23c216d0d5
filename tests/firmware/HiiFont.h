// The HII Font protocol, with the firmware's own fixed-cell font: glyphs, and strings drawn into bitmaps or onto the
// screen. What is drawn onto the screen is remembered with its rectangle, so that tests can find it there.
#pragma once

#include "uefi/HiiFont.h"

namespace hosted {

class Boot;

class HiiFontService {
public:
    explicit HiiFontService(Boot& boot);
    EfiHiiFontProtocol* Protocol() { return &instance_.protocol; }

private:
    struct Instance {
        EfiHiiFontProtocol protocol;
        HiiFontService* owner;
    };
    static HiiFontService& Of(const EfiHiiFontProtocol* self);
    static EFI_STATUS EFIAPI StringToImage(const EfiHiiFontProtocol* self, HiiOutFlags flags, const char16_t* string,
                                           const EfiFontDisplayInfo* info, EfiImageOutput** blt, usize x, usize y,
                                           EfiHiiRowInfo** rows, usize* rowCount, usize* columns);
    static EFI_STATUS EFIAPI StringIdToImage(const EfiHiiFontProtocol* self, HiiOutFlags flags, HiiHandle list,
                                             StringId id, const char* language, const EfiFontDisplayInfo* info,
                                             EfiImageOutput** blt, usize x, usize y, EfiHiiRowInfo** rows,
                                             usize* rowCount, usize* columns);
    static EFI_STATUS EFIAPI GetGlyph(const EfiHiiFontProtocol* self, char16_t character,
                                      const EfiFontDisplayInfo* info, EfiImageOutput** blt, usize* baseline);
    static EFI_STATUS EFIAPI GetFontInfo(const EfiHiiFontProtocol* self, EfiFontHandle* font,
                                         const EfiFontDisplayInfo* in, EfiFontDisplayInfo** out,
                                         const char16_t* string);

    Boot& boot_;
    Instance instance_;
};

}  // namespace hosted
