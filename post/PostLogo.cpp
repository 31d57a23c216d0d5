#include "post/PostLogo.h"

#include <algorithm>

#include "SetupVariable.h"
#include "core/support/FirmwareVolume.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Nvram.h"
#include "core/support/PostState.h"
#include "core/support/Protocols.h"
#include "platform/BoardInfo.h"
#include "platform/CmosAccess.h"
#include "platform/CpuInfo.h"
#include "platform/OemBadging.h"
#include "platform/SpdData.h"
#include "post/BgrtTable.h"
#include "post/PostScreen.h"
#include "post/TextShadowScreen.h"
#include "render/Pointer.h"
#include "strings/PostScreen.h"

namespace {

constexpr Guid LogoFile = "7BB28B99-61BB-11D5-9A5D-0090273FC14D"_guid;

// What the corner image covered, for the drivers that draw there later and for the erasing before a boot.
struct [[gnu::packed]] LogoBackgroundProtocol {
    static constexpr Guid Id = "6E99D063-745E-448F-85BC-9043AA6E7A37"_guid;

    u64 pixels;
    u64 x;
    u64 y;
    u64 width;
    u64 height;
};
static_assert(sizeof(LogoBackgroundProtocol) == 40);

struct LogoState {
    LogoBackgroundProtocol background{};
    EfiHandle backgroundHandle = nullptr;
    PoolArray<EfiGraphicsOutputBltPixel> backgroundPixels;
    // The picture that the boot graphics table points at: it must outlive the table.
    Buffer bgrtImage;
    bool bannerShown = false;
};

LogoState& Logo()
{
    static LogoState state;
    return state;
}

constexpr u16 LargeModule = 4096;
constexpr u16 LargerModule = 8192;

bool MemoryKitQualifies(const SpdDataProtocol& spd)
{
    if (spd.capabilities[0] == 0 && spd.capabilities[1] == 0)
        return false;
    const auto fitted = std::ranges::count_if(spd.moduleSizes, [](u16 size) { return size != 0; });
    const u16 largest = std::ranges::max(spd.moduleSizes);
    return (fitted == 2 || fitted == 4) && (largest == LargeModule || largest == LargerModule);
}

bool ProcessorQualifies()
{
    auto* cpu = FindProtocol<CpuInfoProtocol>();
    CpuInfoRecord* info = nullptr;
    if (!cpu || Failed(cpu->GetInfo(cpu, 0, &info)) || !info)
        return false;
    const std::string_view brand = info->brandString ? info->brandString : "";
    return brand.find("0S") == std::string_view::npos && brand.find("0T") == std::string_view::npos;
}

bool ConfigurationVariantAllowed()
{
    const auto setup = ReadVariableRecord<SetupVariable>({u"Setup", SetupVariableGuid});
    if (!setup)
        return false;
    const auto* spd = FindProtocol<SpdDataProtocol>();
    return spd && MemoryKitQualifies(*spd) && ProcessorQualifies() && (*setup)->logo != 0;
}

void Free(Buffer& image, const Result<DrawnImage>& drawn)
{
    // An animation that runs has taken the buffer over; anything else is ours to free.
    if (!drawn || !drawn->animated)
        image = {};
}

u8 ReadCmosToken(CmosAccessProtocol* cmos, u16 token)
{
    u8 value = 0;
    if (cmos && Failed(cmos->ReadToken(cmos, token, &value)))
        value = 0;
    return value;
}

}  // namespace

bool DrawBadgingImages(OemBadgingProtocol& badging, bool firstMayChangeMode)
{
    u32 instance = 0;
    bool first = firstMayChangeMode;
    bool allDrawn = true;
    for (;;) {
        u32 format = 0;
        u8* data = nullptr;
        usize size = 0;
        u32 attribute = 0;
        usize x = 0;
        usize y = 0;
        if (Failed(badging.GetImage(&badging, &instance, &format, &data, &size, &attribute, &x, &y)))
            return allDrawn;
        Buffer image = Buffer::Adopt(data, data ? size : 0);
        const auto drawn = DrawImageAtPosition(image, {static_cast<Placement>(attribute), x, y}, first);
        allDrawn = allDrawn && drawn.has_value();
        Free(image, drawn);
        first = false;
    }
}

LogoVariant ChooseLogoVariant()
{
    if (ConfigurationVariantAllowed())
        return LogoVariant::Configuration;
    std::array<char, 8> language{};
    const auto read = ReadVariableInto(Nv::PlatformLang, MutableBytesOf(language).first(7));
    if (read && std::string_view(language.data()) == "zh-chs")
        return LogoVariant::SimplifiedChinese;
    return LogoVariant::Default;
}

Result<Buffer> LoadLogoSection(u32 instance)
{
    return ReadRawSectionFromAnyFv(LogoFile, instance);
}

void ShowPostLogo()
{
    LogoVariant variant = ChooseLogoVariant();
    SetPreferredGraphicsMode();
    auto logo = LoadLogoSection(std::to_underlying(variant));
    if (!logo && variant != LogoVariant::Default) {
        variant = LogoVariant::Default;
        logo = LoadLogoSection(std::to_underlying(variant));
    }
    HidePointer();
    if (logo) {
        StartTrackingDrawnArea();
        const auto drawn = DrawImageAtPosition(*logo, {Placement::Centre}, true);
        Free(*logo, drawn);
        if (drawn)
            PublishDrawnLogoBgrt();
    }
    const auto badging = HandlesWith<OemBadgingProtocol>();
    if (badging.empty()) {
        if (Post().requestedBootFlow.load() != BootFlow::HandOff)
            ShowLogoCorner(variant);
    } else if (auto* service = FindProtocol<OemBadgingProtocol>(badging[0])) {
        StartTrackingDrawnArea();
        DrawBadgingImages(*service, true);
    }
    StopTrackingDrawnArea();
    ShowPointer();
}

void ShowLogoCorner(LogoVariant variant)
{
    EfiGraphicsOutputProtocol* display = LocateGopWithDevicePath();
    if (!display)
        return;
    usize screenWidth = 0;
    usize screenHeight = 0;
    GetScreenResolution(screenWidth, screenHeight);
    const auto data = LoadLogoSection(std::to_underlying(variant) + 1);
    if (!data)
        return;
    BltImage image;
    if (Failed(DecodeImage(data->AsBytes(), image)) || image.width > screenWidth || image.height > screenHeight ||
        image.PixelCount() == 0)
        return;
    LogoState& logo = Logo();
    auto saved = PoolArray<EfiGraphicsOutputBltPixel>::Allocate(image.PixelCount());
    if (!saved)
        return;
    const usize x = screenWidth - image.width;
    const usize y = screenHeight - image.height;
    display->Blt(display, saved->data(), BltOperation::VideoToBltBuffer, x, y, 0, 0, image.width, image.height, 0);
    // A corner drawn before in this boot gives its background up to the new one.
    if (logo.backgroundHandle)
        UninstallProtocol(logo.backgroundHandle, logo.background);
    logo.backgroundHandle = nullptr;
    logo.backgroundPixels = std::move(*saved);
    logo.background = {reinterpret_cast<u64>(logo.backgroundPixels.data()), x, y, image.width, image.height};
    if (const auto handle = InstallProtocol(logo.background)) {
        logo.backgroundHandle = *handle;
    } else {
        logo.background = {};
        logo.backgroundPixels = {};
    }
    display->Blt(display, reinterpret_cast<EfiGraphicsOutputBltPixel*>(image.Pixels().data()),
                 BltOperation::BufferToVideo, 0, 0, x, y, image.width, image.height, 0);
}

EFI_STATUS RestoreLogoCorner()
{
    const auto* background = TRY(LocateProtocol<LogoBackgroundProtocol>());
    if (EfiGraphicsOutputProtocol* display = LocateGopWithDevicePath())
        display->Blt(display, reinterpret_cast<EfiGraphicsOutputBltPixel*>(background->pixels),
                     BltOperation::BufferToVideo, 0, 0, background->x, background->y, background->width,
                     background->height, background->width * sizeof(EfiGraphicsOutputBltPixel));
    return EFI_SUCCESS;
}

void PublishDrawnLogoBgrt()
{
    const auto area = GetDrawnArea();
    auto bmp = CaptureDrawnAreaAsBmp();
    if (!area || !bmp)
        return;
    LogoState& logo = Logo();
    const BootGraphicsTable table = BuildBgrtTable(reinterpret_cast<u64>(bmp->data()), static_cast<u32>(area->x),
                                                   static_cast<u32>(area->y), !PostScreen().animatedLogo);
    // The table replaces the one before, which pointed at the picture that goes now.
    if (Succeeded(PublishBgrtTable(table)))
        logo.bgrtImage = std::move(*bmp);
}

void ForgetPostLogo()
{
    std::construct_at(&Logo());
    ForgetBgrt();
}

void WithdrawPostLogo()
{
    LogoState& logo = Logo();
    if (logo.backgroundHandle)
        UninstallProtocol(logo.backgroundHandle, logo.background);
    WithdrawBgrt();
    logo = {};
}

std::vector<String> PostBannerLines()
{
    std::vector<String> lines;
    const auto* board = FindProtocol<BoardInfoProtocol>();
    if (!board)
        return lines;
    const auto text = [](const char* value) { return std::string_view(value ? value : ""); };
    lines.push_back(FormatString(64, u"%a UEFI %a", text(board->modelNameText), text(board->versionText)));
    auto* cmos = FindProtocol<CmosAccessProtocol>();
    if (ReadCmosToken(cmos, cmos_token::ClockNotSet) == 0 && ReadCmosToken(cmos, cmos_token::DefaultsLoaded) == 0)
        lines.push_back(LoadConsoleString(Str::SetupHint));
    return lines;
}

bool ShowPostBanner()
{
    LogoState& logo = Logo();
    if (logo.bannerShown)
        return false;
    const std::vector<String> lines = PostBannerLines();
    if (lines.empty())
        return false;
    for (const String& line : lines)
        PrintPostMessage(line, true);
    logo.bannerShown = true;
    return false;
}
