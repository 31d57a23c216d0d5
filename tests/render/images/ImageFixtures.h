// The image fixtures that tests/render/images/make_fixtures.py made with other encoders, and the pixels they hold.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/images/BltImage.h"

inline std::vector<u8> ReadFixture(const std::string& name)
{
    const auto path = std::filesystem::path(__FILE__).parent_path() / "fixtures" / name;
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

struct ExpectedImage {
    u32 width = 0;
    u32 height = 0;
    std::vector<BltPixel> pixels;
};

// The pixels that go with an image: NAME.bgra beside NAME.EXT.
inline ExpectedImage ReadExpectedPixels(const std::string& name)
{
    const std::vector<u8> data = ReadFixture(name.substr(0, name.rfind('.')) + ".bgra");
    ExpectedImage expected;
    if (data.size() < 8)
        return expected;
    std::memcpy(&expected.width, data.data(), 4);
    std::memcpy(&expected.height, data.data() + 4, 4);
    expected.pixels.resize((data.size() - 8) / 4);
    std::memcpy(expected.pixels.data(), data.data() + 8, expected.pixels.size() * 4);
    return expected;
}

// The largest difference of any channel of any pixel; 256 when the sizes differ.
inline int LargestDifference(const BltImage& image, const ExpectedImage& expected, bool withFourthByte = true)
{
    if (image.width != expected.width || image.height != expected.height || expected.pixels.empty())
        return 256;
    int largest = 0;
    const auto pixels = image.Pixels();
    for (usize i = 0; i < pixels.size(); ++i) {
        const BltPixel a = pixels[i];
        const BltPixel b = expected.pixels[i];
        largest = std::max({largest, std::abs(a.blue - b.blue), std::abs(a.green - b.green), std::abs(a.red - b.red),
                            withFourthByte ? std::abs(a.reserved - b.reserved) : 0});
    }
    return largest;
}
