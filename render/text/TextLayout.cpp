#include "render/text/TextLayout.h"

#include "render/GraphicsContext.h"

namespace {

constexpr std::array<u32, 4> SeparatorColours{0x309F9F9F, 0x8F56DDFF, 0x5C000000, 0x77000000};

constexpr TextLayout Wide{
    .lineBoxHeight = 39,
    .columnDivisor = 7,
    .fieldTextX = 16,
    .fieldSelectionMargin = 2,
    .fieldTextY = 6,
    .plainFieldTextX = 16,
    .separatorColours = SeparatorColours,
    .editFieldImage = std::nullopt,
    .rowIconImage = std::nullopt,
};

constexpr TextLayout Standard{
    .lineBoxHeight = 28,
    .columnDivisor = 8,
    .fieldTextX = 8,
    .fieldSelectionMargin = 2,
    .fieldTextY = 4,
    .plainFieldTextX = 8,
    .separatorColours = SeparatorColours,
    .editFieldImage = std::nullopt,
    .rowIconImage = std::nullopt,
};

}  // namespace

const TextLayout& CurrentTextLayout()
{
    const GraphicsContext* context = Graphics();
    if (context && context->width == 1920 && (context->height == 1080 || context->height == 1200))
        return Wide;
    return Standard;
}
