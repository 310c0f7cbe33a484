/*
 * Implements the process-wide image cache with three bounded least-recently-used maps. The maps
 * hold parsed SVG documents keyed by source, rasterised SVGs keyed by source, pixel size and tint,
 * and decoded raster images keyed by source. svg rasterises through document, which parses only on
 * a miss, and svg_size shares the same documents. Each entry holds the handle's memory buffer, so
 * an address used as a key cannot be reused by another buffer while the entry lives.
 */
#include "ui/qt/image_cache.h"

#include <QByteArray>
#include <QPainter>
#include <QSvgRenderer>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "ui/qt/convert.h"

namespace velmora::ui::qt {

namespace {

// Caps on the number of entries, not on bytes; beyond them the least recently used entry is
// dropped.
constexpr std::size_t kMaxDocuments = 128;
constexpr std::size_t kMaxImages = 512;

std::string handle_key(const SvgHandle& h) {
    // Memory sources are keyed by buffer address and file sources by path; the prefixes keep the
    // two kinds from colliding.
    if (h.bytes) return "mem:" + std::to_string(reinterpret_cast<std::uintptr_t>(h.bytes.get()));
    return "file:" + h.path;
}

std::string image_key(const ImageHandle& h) {
    if (h.rgba) return "mem:" + std::to_string(reinterpret_cast<std::uintptr_t>(h.rgba.get()));
    return "file:" + h.path;
}

// A map that forgets its least recently used entries beyond `limit`.
template <class V>
class Lru {
  public:
    explicit Lru(std::size_t limit) : limit_(limit) {}

    // A hit moves the key to the front of order_, keeping the least recently used key at the back.
    V* find(const std::string& key) {
        auto it = map_.find(key);
        if (it == map_.end()) return nullptr;
        order_.splice(order_.begin(), order_, it->second.second);
        return &it->second.first;
    }
    // The new key goes to the front, then entries are evicted from the back until the size is
    // within limit, so older entries go first.
    V& put(const std::string& key, V value) {
        order_.push_front(key);
        auto& slot = map_[key];
        slot = {std::move(value), order_.begin()};
        while (map_.size() > limit_) {
            map_.erase(order_.back());
            order_.pop_back();
        }
        return map_[key].first;
    }
    void clear() {
        map_.clear();
        order_.clear();
    }

  private:
    std::size_t limit_;
    std::list<std::string> order_;
    // Each entry keeps its iterator into order_, so find can move it in constant time without
    // searching.
    std::unordered_map<std::string, std::pair<V, std::list<std::string>::iterator>> map_;
};

}  // namespace

struct ImageCache::Impl {
    struct Document {
        std::shared_ptr<QSvgRenderer> renderer;  // null: unreadable
        // Keeps memory handles alive so that their address stays a valid key.
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    };
    struct Raster {
        QImage image;
        std::shared_ptr<const Rgba> rgba;
    };
    struct Rendered {
        QImage image;
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    };
    Lru<Document> documents{kMaxDocuments};
    Lru<Rendered> rendered{kMaxImages};
    Lru<Raster> rasters{kMaxImages};
    // Counts parse and decode attempts, failed ones included, but not cache hits.
    std::size_t reads = 0;

    Document& document(const SvgHandle& h, const std::string& key) {
        // A failed parse is cached too, so an unreadable document is not read again until it is
        // evicted or the cache is cleared.
        if (auto d = documents.find(key)) return *d;
        ++reads;
        std::shared_ptr<QSvgRenderer> r;
        if (h.bytes) {
            QByteArray data(reinterpret_cast<const char*>(h.bytes->data()),
                            static_cast<qsizetype>(h.bytes->size()));
            r = std::make_shared<QSvgRenderer>(data);
        } else {
            r = std::make_shared<QSvgRenderer>(qstr(h.path));
        }
        if (!r->isValid()) r.reset();
        return documents.put(key, Document{std::move(r), h.bytes});
    }
};

ImageCache& ImageCache::instance() {
    static ImageCache cache;
    return cache;
}

ImageCache::ImageCache() : impl_(new Impl) {}
ImageCache::~ImageCache() {
    delete impl_;
}

QImage ImageCache::svg(const SvgHandle& handle, QSize pixels, std::optional<Color> tint) {
    // An empty pixel size returns a null image without touching any map.
    if (pixels.isEmpty()) return {};
    const std::string doc_key = handle_key(handle);
    // The key combines source, pixel size and tint: a tinted 24x24 render appends "@24x24", then
    // "#" and the colour as #AARRGGBB. Each size and colour is therefore rasterised once.
    std::string key = doc_key + "@" + std::to_string(pixels.width()) + "x" + std::to_string(pixels.height());
    if (tint) {
        key += '#';
        key += to_qcolor(*tint).name(QColor::HexArgb).toStdString();
    }
    if (auto r = impl_->rendered.find(key)) return r->image;
    auto& doc = impl_->document(handle, doc_key);
    QImage img;
    if (doc.renderer) {
        // Premultiplied ARGB filled transparent, so areas the SVG leaves empty stay see-through.
        img = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        doc.renderer->render(&p, QRectF(0, 0, pixels.width(), pixels.height()));
        if (tint) {
            // SourceIn keeps the rendered alpha but replaces the colour, turning the drawing into
            // a silhouette in the tint.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(img.rect(), to_qcolor(*tint));
        }
    }
    // An unreadable document stores a null image, so the failure is remembered per size as well.
    return impl_->rendered.put(key, Impl::Rendered{img, handle.bytes}).image;
}

QSizeF ImageCache::svg_size(const SvgHandle& handle) {
    auto& doc = impl_->document(handle, handle_key(handle));
    if (!doc.renderer) return {};
    return doc.renderer->defaultSize();
}

QImage ImageCache::image(const ImageHandle& handle) {
    const std::string key = image_key(handle);
    if (auto r = impl_->rasters.find(key)) return r->image;
    ++impl_->reads;
    QImage img;
    if (handle.rgba) {
        const auto& px = *handle.rgba;
        // Accepted only when the buffer holds exactly width x height x 4 bytes; otherwise the
        // image stays null. The copy detaches the QImage from the handle's buffer.
        if (px.width > 0 && px.height > 0 && px.pixels.size() == std::size_t(px.width) * px.height * 4) {
            img = QImage(px.pixels.data(), static_cast<int>(px.width), static_cast<int>(px.height),
                         static_cast<qsizetype>(px.width) * 4, QImage::Format_RGBA8888)
                      .copy();
        }
    } else {
        // A failed load leaves img null, and that null result is cached like a success.
        img.load(qstr(handle.path));
    }
    return impl_->rasters.put(key, Impl::Raster{img, handle.rgba}).image;
}

std::size_t ImageCache::reads() const {
    return impl_->reads;
}

// Empties all three maps but leaves the reads count as it is.
void ImageCache::clear() {
    impl_->documents.clear();
    impl_->rendered.clear();
    impl_->rasters.clear();
}

}  // namespace velmora::ui::qt
