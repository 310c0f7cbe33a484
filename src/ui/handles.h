#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora::ui {

// An SVG document, named by a file path (read when first drawn) or held in memory.
struct SvgHandle {
    std::string path;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;

    static SvgHandle from_path(std::string path) { return {std::move(path), nullptr}; }
    static SvgHandle from_memory(std::vector<std::uint8_t> data) {
        return {{}, std::make_shared<const std::vector<std::uint8_t>>(std::move(data))};
    }
    bool operator==(const SvgHandle& o) const { return path == o.path && bytes == o.bytes; }
};

// Raster pixels: four bytes a pixel, row-major.
struct Rgba {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};

// A raster image, named by a file path (PNG, JPEG, ...) or held as RGBA pixels.
struct ImageHandle {
    std::string path;
    std::shared_ptr<const Rgba> rgba;

    static ImageHandle from_path(std::string path) { return {std::move(path), nullptr}; }
    static ImageHandle from_rgba(std::uint32_t width, std::uint32_t height,
                                 std::vector<std::uint8_t> pixels) {
        return {{}, std::make_shared<const Rgba>(Rgba{width, height, std::move(pixels)})};
    }
    bool operator==(const ImageHandle& o) const { return path == o.path && rgba == o.rgba; }
};

}  // namespace velmora::ui
