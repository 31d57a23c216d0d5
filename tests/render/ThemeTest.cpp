#include <algorithm>
#include <gtest/gtest.h>

#include "ThemeImageList.h"
#include "board/EmbeddedVolume.h"
#include "render/images/ImageDecoder.h"
#include "render/layout/LayoutTable.h"
#include "render/layout/ThemeImages.h"
#include "tests/firmware/FirmwareVolumes.h"
#include "tests/firmware/Machine.h"

namespace {

// The raw section of a file of the board's volume, or nothing when the volume has no such file.
std::optional<std::span<const u8>> RawSection(const hosted::VolumeLayout& volume, const Guid& file)
{
    const hosted::VolumeFile* found = volume.Find(file);
    if (!found)
        return std::nullopt;
    for (const hosted::VolumeSection& section : hosted::VolumeLayout::Sections(found->data))
        if (section.type == SectionType::Raw)
            return section.data;
    return std::nullopt;
}

TEST(Theme, EveryImageIsInTheVolumeAndDecodesAtItsSize)
{
    Machine machine;
    machine.Attach();
    const auto volume = hosted::VolumeLayout::Parse(EmbeddedSetupVolume());
    ASSERT_TRUE(volume.has_value());
    for (const ThemeImageEntry& entry : ThemeImageList) {
        SCOPED_TRACE(entry.name);
        const auto data = RawSection(*volume, entry.guid);
        ASSERT_TRUE(data.has_value()) << "not in the volume";
        // Only PNG carries alpha, which the buttons and icons need over the screen.
        ASSERT_EQ(GetImageType(*data), ImageType::Png);
        BltImage image;
        ASSERT_EQ(ConvertImageToBlt(*data, image), EFI_SUCCESS);
        EXPECT_EQ(image.width, entry.width);
        EXPECT_EQ(image.height, entry.height);
        EXPECT_TRUE(std::ranges::any_of(image.Pixels(), [](const BltPixel& pixel) { return pixel.reserved != 0; }))
            << "shows nothing";
    }
}

// Every image that a layout names: its image slots and help icons, which are GUIDs and nothing else, and its tabs.
std::vector<Guid> NamedImages(const LayoutTable& layout)
{
    static_assert(sizeof(LayoutImages) % sizeof(Guid) == 0 && alignof(LayoutImages) == alignof(Guid));
    const auto* slots = reinterpret_cast<const Guid*>(&layout.images);
    std::vector<Guid> named(slots, slots + sizeof(LayoutImages) / sizeof(Guid));
    for (const auto row : {layout.firstTabRow, layout.secondTabRow})
        for (const TabImageRecord& tab : row)
            named.insert(named.end(), {tab.normal, tab.highlighted, tab.selected});
    named.push_back(ThemeQrCode);
    return named;
}

TEST(Theme, HasEveryImageThatALayoutNames)
{
    for (const LayoutTable* layout : {&LayoutTable1920, &LayoutTable1024}) {
        SCOPED_TRACE(layout == &LayoutTable1920 ? "1920" : "1024");
        for (const Guid& image : NamedImages(*layout))
            EXPECT_TRUE(std::ranges::any_of(ThemeImageList, [&](const ThemeImageEntry& entry) {
                return entry.guid == image;
            })) << "a layout names an image that the theme lacks";
    }
}

}  // namespace
