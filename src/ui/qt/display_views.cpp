/*
 * Implements the display-only widgets. Each widget keeps the last props and resolved style it was
 * given. apply compares a new node's values against them and asks for a repaint or a new layout
 * only on change; paintEvent then draws from the stored values. Because first_ starts true, the
 * first apply always repaints. PictureView takes both its natural size and the pixels it paints
 * from the shared ImageCache.
 */
#include "ui/qt/display_views.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/qt/convert.h"
#include "ui/qt/image_cache.h"

namespace velmora::ui::qt {

namespace {

// Centres content of natural size inside box. Contain scales it to fit wholly, ScaleDown does the
// same but never enlarges, and Cover fills the box and overflows one side. For example, a 200x100
// image in a 100x100 box scales by 0.5 for Contain (100x50 at y 25) and by 1 for Cover (200x100 at
// x -50). Fill or an empty natural size returns the box itself; a fit not listed keeps scale 1,
// centred.
QRectF fit_rect(QSizeF natural, const QRectF& box, ContentFit fit) {
    if (natural.isEmpty() || fit == ContentFit::Fill) return box;
    qreal scale = 1;
    const qreal contain = std::min(box.width() / natural.width(), box.height() / natural.height());
    switch (fit) {
        case ContentFit::Contain:
            scale = contain;
            break;
        case ContentFit::ScaleDown:
            scale = std::min<qreal>(contain, 1);
            break;
        case ContentFit::Cover:
            scale = std::max(box.width() / natural.width(), box.height() / natural.height());
            break;
        default:
            break;
    }
    const QSizeF s = natural * scale;
    return QRectF(box.left() + (box.width() - s.width()) / 2, box.top() + (box.height() - s.height()) / 2,
                  s.width(), s.height());
}

}  // namespace

ProgressView::ProgressView(const RenderContext* ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setFocusPolicy(Qt::NoFocus);
    // Transparent to mouse events, so clicks reach whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressView::apply(const node::ProgressBar& n) {
    // A node without its own style function takes the theme's default progress-bar style.
    ProgressBarStyle s = n.style ? n.style(ctx_->theme) : defaults::progress_bar(ctx_->theme);
    // Repaints only when props or style differ from the stored ones, or on the first call, before
    // anything is stored.
    if (first_ || !(n.props == props_) || !(s == style_)) update();
    props_ = n.props;
    style_ = s;
    first_ = false;
}

void ProgressView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF r = rect();
    paint_box(p, r, style_.background, style_.border);
    const float span = props_.max - props_.min;
    // t is the filled fraction, clamped to 0..1; a span of zero or less gives 0 and draws no bar.
    // For example, min 0, max 50 and value 20 give t 0.4.
    const qreal t = span <= 0 ? 0 : std::clamp((props_.value - props_.min) / span, 0.0f, 1.0f);
    if (t > 0) {
        // The bar uses a default-built Border except for the radius, so its corners follow the
        // box's corners.
        Border bar;
        bar.radius = style_.border.radius;
        paint_box(p, QRectF(r.left(), r.top(), r.width() * t, r.height()), style_.bar, bar);
    }
}

RuleView::RuleView(const RenderContext* ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RuleView::apply(const node::Rule& n) {
    RuleStyle s = n.style ? n.style(ctx_->theme) : defaults::rule(ctx_->theme);
    if (first_ || !(s == style_) || !(n.props == props_)) update();
    // sizeHint depends only on props, so only a props change asks the layout again.
    if (n.props != props_) updateGeometry();
    style_ = s;
    props_ = n.props;
    first_ = false;
}

QSize RuleView::sizeHint() const {
    // The rule's thickness across its direction is space rounded up; its length is 0, leaving that
    // to the layout.
    const int space = static_cast<int>(std::ceil(props_.space));
    return props_.horizontal ? QSize(0, space) : QSize(space, 0);
}

void RuleView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const qreal w = style_.width;
    // A line of the style's width, centred across the widget and spanning its full length.
    const QRectF line = props_.horizontal ? QRectF(0, (height() - w) / 2, width(), w)
                                          : QRectF((width() - w) / 2, 0, w, height());
    p.fillRect(line, to_qcolor(style_.color));
}

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PictureView::apply(const node::Svg& n) {
    // Nothing happens when the same kind of picture is applied again with equal props.
    if (!first_ && is_svg_ && n.props == svg_) return;
    // The natural size depends only on the handle. So geometry is redone only on the first call, a
    // switch from the other kind, or a new handle; any other props change just repaints.
    const bool geometry = first_ || !is_svg_ || !(n.props.handle == svg_.handle);
    svg_ = n.props;
    is_svg_ = true;
    first_ = false;
    if (geometry) updateGeometry();
    update();
}

void PictureView::apply(const node::Image& n) {
    if (!first_ && !is_svg_ && n.props == image_) return;
    const bool geometry = first_ || is_svg_ || !(n.props.handle == image_.handle);
    image_ = n.props;
    is_svg_ = false;
    first_ = false;
    if (geometry) updateGeometry();
    update();
}

QSizeF PictureView::natural() const {
    // Both kinds of size come from the shared cache, which reads the source on the first request;
    // an unreadable source gives an empty size.
    if (is_svg_) return ImageCache::instance().svg_size(svg_.handle);
    return ImageCache::instance().image(image_.handle).size();
}

QSize PictureView::sizeHint() const {
    return natural().toSize();
}

bool PictureView::hasHeightForWidth() const {
    const Length w = is_svg_ ? svg_.width : image_.width, h = is_svg_ ? svg_.height : image_.height;
    // Height follows width only when the height shrinks to content, the width does not, and the
    // natural size is known; the aspect ratio then sets the height.
    return h.kind == Length::Kind::Shrink && w.kind != Length::Kind::Shrink && !natural().isEmpty();
}

int PictureView::heightForWidth(int width) const {
    const QSizeF n = natural();
    if (n.isEmpty()) return 0;
    // Keeps the natural aspect ratio: a 300x150 picture given a width of 200 asks for a height of
    // 100.
    return static_cast<int>(std::lround(offered_width(this, width) * n.height() / n.width()));
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target = fit_rect(natural(), rect(), is_svg_ ? svg_.fit : image_.fit);
    if (target.isEmpty()) return;
    if (is_svg_) {
        // The SVG is rasterised at the target's device-pixel size so it stays sharp on dense
        // screens. For example, a 50x20 target at ratio 2 asks for 100x40.
        const qreal dpr = devicePixelRatioF();
        const QSize px(static_cast<int>(std::lround(target.width() * dpr)),
                       static_cast<int>(std::lround(target.height() * dpr)));
        QImage img = ImageCache::instance().svg(svg_.handle, px, svg_.color);
        if (img.isNull()) return;
        p.setOpacity(svg_.opacity);
        p.drawImage(target, img);
    } else {
        // Raster images are drawn at the size they were loaded and scaled by the painter.
        QImage img = ImageCache::instance().image(image_.handle);
        if (img.isNull()) return;
        p.setOpacity(image_.opacity);
        p.drawImage(target, img);
    }
}

}  // namespace velmora::ui::qt
