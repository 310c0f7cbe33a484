#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <cstddef>
#include <optional>

#include "ui/color.h"
#include "ui/handles.h"

namespace velmora::ui::qt {

// Rendered images, main thread only. An SVG document is read once and rasterised once per pixel
// size (and tint); a raster file is read once. Both are kept up to a bound, least recently used
// first out. A document that cannot be read gives a null image, and is not read again either.
class ImageCache {
  public:
    static ImageCache& instance();

    QImage svg(const SvgHandle& handle, QSize pixels, std::optional<Color> tint = std::nullopt);
    QSizeF svg_size(const SvgHandle& handle);  // the document's own size; empty when unreadable
    QImage image(const ImageHandle& handle);

    // How many documents and files were read from disk or memory so far.
    std::size_t reads() const;
    void clear();

    ImageCache();
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

  private:
    struct Impl;
    Impl* impl_;
};

}  // namespace velmora::ui::qt
