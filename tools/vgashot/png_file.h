#pragma once
// 8-bit RGB pictures, with or without an opacity of each pixel, as PNG files.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vgashot {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;    // rows from the top, three bytes a pixel
    std::vector<std::uint8_t> alpha;  // one byte a pixel, 0 transparent; none: all opaque
};

bool WritePng(const std::string& path, const RgbImage& image);
// Any PNG, as 8-bit RGB (its opacity left out); none when the file is missing or no PNG.
std::optional<RgbImage> ReadPng(const std::string& path);

// Every pixel repeated `factor` times across and down.
RgbImage Enlarged(const RgbImage& image, int factor);
// The picture that Enlarged(…, factor) makes `image` from; none when it is not one.
std::optional<RgbImage> Reduced(const RgbImage& image, int factor);

}  // namespace vgashot
