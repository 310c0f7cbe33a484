/*
 * Replays a Frame's drawing commands onto a QPainter. paint_frame visits each command variant in
 * order. Paths go through to_path, rounded rectangles through rounded_rect and text through
 * paint_text. SVG and raster images come from the shared ImageCache, with SVGs rasterised at the
 * device-pixel size. Save and Restore commands nest inside the state paint_frame saves itself, and
 * any left open are restored before it returns, so the caller's painter comes back unchanged.
 */
#include "ui/qt/paint.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QStringList>
#include <cmath>
#include <numbers>
#include <type_traits>

#include "ui/qt/convert.h"
#include "ui/qt/image_cache.h"

namespace velmora::ui::qt {

namespace {

// Multiplying radians by this gives degrees, the unit QPainter uses for rotation and arcs.
constexpr qreal kDegrees = 180.0 / std::numbers::pi;

QPointF qp(Point p) {
    return {p.x, p.y};
}
QRectF qr(Rectangle r) {
    return {r.x, r.y, r.width, r.height};
}

QPainterPath to_path(const Path& path) {
    QPainterPath out;
    // With winding fill, overlapping subpaths drawn in the same direction fill as one area instead
    // of leaving holes.
    out.setFillRule(Qt::WindingFill);
    for (const auto& op : path.ops()) {
        using K = Path::Op::Kind;
        switch (op.kind) {
            case K::MoveTo:
                out.moveTo(qp(op.a));
                break;
            case K::LineTo:
                out.lineTo(qp(op.a));
                break;
            case K::QuadTo:
                out.quadTo(qp(op.a), qp(op.b));
                break;
            case K::CubicTo:
                out.cubicTo(qp(op.a), qp(op.b), qp(op.c));
                break;
            case K::Arc: {
                // The centre is op.a, the radius op.b.x, and the start and end angles are op.c.x
                // and op.c.y in radians. Qt instead takes a bounding square, a start angle and a
                // sweep in degrees, so start 0 and end pi/2 become start 0 and sweep -90.
                const qreal r = op.b.x;
                // Screen angles grow clockwise; Qt's grow counter-clockwise.
                out.arcTo(QRectF(op.a.x - r, op.a.y - r, 2 * r, 2 * r), -op.c.x * kDegrees,
                          -(op.c.y - op.c.x) * kDegrees);
                break;
            }
            case K::Circle:
                // A circle uses op.b.x as both radii.
                out.addEllipse(qp(op.a), op.b.x, op.b.x);
                break;
            case K::Rectangle:
                // A rectangle stores its origin in op.a and its width and height in op.b.
                out.addRect(QRectF(op.a.x, op.a.y, op.b.x, op.b.y));
                break;
            case K::Close:
                out.closeSubpath();
                break;
        }
    }
    return out;
}

Qt::PenCapStyle cap(LineCap c) {
    switch (c) {
        case LineCap::Square:
            return Qt::SquareCap;
        case LineCap::Round:
            return Qt::RoundCap;
        default:
            // Any cap not listed maps to a flat cap.
            return Qt::FlatCap;
    }
}

Qt::PenJoinStyle join(LineJoin j) {
    switch (j) {
        case LineJoin::Round:
            return Qt::RoundJoin;
        case LineJoin::Bevel:
            return Qt::BevelJoin;
        default:
            // Any join not listed maps to a miter join.
            return Qt::MiterJoin;
    }
}

// Returns the shift from an anchor to where the extent starts: Center moves back by half, End by
// the whole, and anything else not at all. For example, a width of 80 centred at x 100 starts at
// 60.
qreal anchor_offset(Align a, qreal extent) {
    switch (a) {
        case Align::Center:
            return -extent / 2;
        case Align::End:
            return -extent;
        default:
            return 0;
    }
}

void paint_text(QPainter& p, const FrameText& t) {
    QFont font = make_font(t.font, t.size);
    QFontMetricsF fm(font);
    const QStringList lines = qstr(t.content).split('\n');
    // Every line gets the same height, resolved against the font size. The block's top is placed
    // by vertical alignment over the height of all lines together.
    const qreal line_height = t.line_height.resolve(t.size);
    const qreal top = t.position.y + anchor_offset(t.align_y, line_height * lines.size());
    p.setFont(font);
    p.setPen(to_qcolor(t.color));
    for (int i = 0; i < lines.size(); ++i) {
        const qreal width = fm.horizontalAdvance(lines[i]);
        // Each line is aligned horizontally by its own advance width.
        const qreal x = t.position.x + anchor_offset(t.align_x, width);
        const qreal baseline =
            top + i * line_height + (line_height - fm.ascent() - fm.descent()) / 2 + fm.ascent();
        p.drawText(QPointF(x, baseline), lines[i]);
    }
}

QSize device_pixels(const QPainter& p, const QRectF& r) {
    // Without a device, a ratio of 1 is assumed.
    const qreal scale = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // The world scale is the square root of the transform's determinant: uniform scaling by 2
    // doubles the pixel size, while a rotation leaves it unchanged.
    const qreal t = std::sqrt(std::abs(p.worldTransform().determinant()));
    return QSize(static_cast<int>(std::lround(r.width() * scale * t)),
                 static_cast<int>(std::lround(r.height() * scale * t)));
}

}  // namespace

void paint_frame(QPainter& p, const Frame& frame) {
    // Saved so that render hints, transforms and clips set by commands do not reach the caller.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    int depth = 0;
    for (const auto& command : frame.commands()) {
        std::visit(
            [&](const auto& c) {
                using C = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<C, draw::Fill>) {
                    p.fillPath(to_path(c.path), to_qcolor(c.color));
                } else if constexpr (std::is_same_v<C, draw::StrokePath>) {
                    QPen pen(to_qcolor(c.stroke.color), c.stroke.width, Qt::SolidLine, cap(c.stroke.cap),
                             join(c.stroke.join));
                    p.strokePath(to_path(c.path), pen);
                } else if constexpr (std::is_same_v<C, draw::FillRect>) {
                    // A radius equal to a default Radius uses plain fillRect; any other radius is
                    // filled as a path.
                    if (c.radius == Radius()) {
                        p.fillRect(qr(c.rect), to_qcolor(c.color));
                    } else {
                        p.fillPath(rounded_rect(qr(c.rect), c.radius), to_qcolor(c.color));
                    }
                } else if constexpr (std::is_same_v<C, draw::Text>) {
                    paint_text(p, c.text);
                } else if constexpr (std::is_same_v<C, draw::Svg>) {
                    const QRectF r = qr(c.bounds);
                    // Rasterised at device size so scaled or dense painting stays sharp; the cache
                    // keeps one raster per size.
                    QImage img = ImageCache::instance().svg(c.handle, device_pixels(p, r));
                    if (!img.isNull()) {
                        p.setOpacity(c.opacity);
                        p.drawImage(r, img);
                        // Opacity is reset to 1 after each image directly, without a save and
                        // restore.
                        p.setOpacity(1);
                    }
                } else if constexpr (std::is_same_v<C, draw::Image>) {
                    QImage img = ImageCache::instance().image(c.handle);
                    if (!img.isNull()) {
                        p.setOpacity(c.opacity);
                        p.drawImage(qr(c.bounds), img);
                        p.setOpacity(1);
                    }
                } else if constexpr (std::is_same_v<C, draw::Save>) {
                    p.save();
                    ++depth;
                } else if constexpr (std::is_same_v<C, draw::Restore>) {
                    // A Restore without a matching Save is ignored, so commands can never pop the
                    // state paint_frame saved itself.
                    if (depth > 0) {
                        p.restore();
                        --depth;
                    }
                } else if constexpr (std::is_same_v<C, draw::Translate>) {
                    p.translate(qp(c.by));
                } else if constexpr (std::is_same_v<C, draw::Rotate>) {
                    p.rotate(c.radians * kDegrees);
                } else if constexpr (std::is_same_v<C, draw::Scale>) {
                    p.scale(c.x, c.y);
                } else if constexpr (std::is_same_v<C, draw::Clip>) {
                    // Each clip intersects with the current one, so it only narrows; a later
                    // Restore undoes it.
                    p.setClipRect(qr(c.rect), Qt::IntersectClip);
                }
            },
            command);
    }
    while (depth-- > 0) p.restore();
    // Matches the save at the top, once any unbalanced Saves have been unwound.
    p.restore();
}

}  // namespace velmora::ui::qt
