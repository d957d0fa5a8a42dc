/*
 * Reads and writes pictures as PNG through libpng's simplified interface, and scales them by whole
 * factors. Enlarged and Reduced are inverses on colour data, and Reduced uses Enlarged to prove
 * its result.
 */
#include "png_file.h"

#include <png.h>

namespace vgashot {

bool WritePng(const std::string& path, const RgbImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    std::vector<std::uint8_t> rgba;
    // libpng takes colour and opacity interleaved, so the two arrays are merged into four bytes a
    // pixel. Without opacity the colour bytes are passed on directly.
    if (!image.alpha.empty()) {
        rgba.reserve(image.alpha.size() * 4);
        for (std::size_t i = 0; i < image.alpha.size(); ++i) {
            rgba.insert(rgba.end(), &image.rgb[i * 3], &image.rgb[i * 3 + 3]);
            rgba.push_back(image.alpha[i]);
        }
    }
    png.format = rgba.empty() ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    const int ok = png_image_write_to_file(
        &png, path.c_str(), 0, rgba.empty() ? image.rgb.data() : rgba.data(), 0, nullptr);
    png_image_free(&png);
    return ok != 0;
}

std::optional<RgbImage> ReadPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
    // Set after the header is read, which fills in the file's own format; this asks libpng to
    // convert. PNG_IMAGE_SIZE depends on it, so the buffer is sized afterwards.
    png.format = PNG_FORMAT_RGB;
    RgbImage image{static_cast<int>(png.width), static_cast<int>(png.height), {}, {}};
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    const int ok = png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr);
    png_image_free(&png);
    if (!ok) return std::nullopt;
    return image;
}

RgbImage Enlarged(const RgbImage& image, int factor) {
    if (factor <= 1) return image;
    // Only colours are carried over; the result has no alpha array.
    RgbImage out{image.width * factor, image.height * factor, {}, {}};
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    // Integer division picks the source: with factor 3, columns 0 to 2 all read column 0.
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 3; ++c)
                out.rgb[(static_cast<std::size_t>(y) * out.width + x) * 3 + c] =
                    image
                        .rgb[(static_cast<std::size_t>(y / factor) * image.width + x / factor) * 3 +
                             c];
    return out;
}

std::optional<RgbImage> Reduced(const RgbImage& image, int factor) {
    if (factor <= 1) return image;
    // A picture made by enlarging has sides that divide evenly, so others are refused before any
    // work.
    if (image.width % factor || image.height % factor) return std::nullopt;
    RgbImage out{image.width / factor, image.height / factor, {}, {}};
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 3; ++c)
                out.rgb[(static_cast<std::size_t>(y) * out.width + x) * 3 + c] =
                    image
                        .rgb[(static_cast<std::size_t>(y) * factor * image.width + x * factor) * 3 +
                             c];
    // The loop took just the top left pixel of each square. Enlarging again and comparing shows
    // whether the other pixels agreed; one differing pixel gives none.
    if (Enlarged(out, factor).rgb != image.rgb) return std::nullopt;
    return out;
}

}  // namespace vgashot
