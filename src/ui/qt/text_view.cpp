/*
 * TextView paints one text node itself with QTextLayout. apply sorts changes into those that alter
 * the measurements, which call measure and may update the geometry, and those that only need a
 * repaint. measure caches the natural width, minimum width, room width, font and hard line count;
 * the size hints and heightForWidth are built from these. lines_at caches the line count for the
 * last width asked. paintEvent lays out the elided, hidden or whole text for the current width and
 * places each line by both alignments.
 */
#include "ui/qt/text_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "ui/qt/convert.h"

namespace velmora::ui::qt {

namespace {

// The share of the leftover space before the text: 0 for Start, half for Center, all for End.
qreal align_factor(Align a) {
    return a == Align::Center ? 0.5 : a == Align::End ? 1.0 : 0.0;
}

}  // namespace

TextView::TextView(const RenderContext* ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TextView::apply(const TextProps& props) {
    const float size = props.size.value_or(ctx_->default_text_size);
    // These fields change the measured size; colour and alignment need only a repaint.
    const bool metrics = first_ || size != size_ || props.content != props_.content ||
                         props.font != props_.font || props.line_height != props_.line_height ||
                         props.wrap != props_.wrap || props.overflow != props_.overflow ||
                         props.room_for != props_.room_for;
    const bool look = metrics || props.color != props_.color || props.align_x != props_.align_x ||
                      props.align_y != props_.align_y;
    props_ = props;
    size_ = size;
    first_ = false;
    if (metrics) measure();
    if (look) update();
}

void TextView::measure() {
    // The old hints are taken first, so geometry is updated only when they actually change.
    const QSize hint = sizeHint(), min = minimumSizeHint();
    const QString raw = qstr(props_.content);
    text_ = raw;
    // Line separators keep the whole text one paragraph that QTextLayout still breaks at each
    // newline.
    text_.replace('\n', QChar::LineSeparator);
    font_ = make_font(props_.font, size_);
    line_height_ = props_.line_height.resolve(size_);
    // "a\nb" counts 2 hard lines.
    hard_lines_ = static_cast<int>(raw.count('\n')) + 1;
    // Measured as painted, so that a text given its own width is laid out on as many lines.
    natural_width_ = text_width(text_, font_);
    min_width_ = natural_width_;
    // A text that elides or hides can shrink to nothing; a wrapped one no narrower than its widest
    // word.
    if (props_.overflow != Overflow::Show) {
        min_width_ = 0;
    } else if (props_.wrap) {
        min_width_ = 0;
        for (const auto& word : QString(raw).replace('\n', ' ').split(' ', Qt::SkipEmptyParts)) {
            min_width_ = std::max(min_width_, text_width(word, font_));
        }
    }
    room_width_ = 0;
    // The widest of the room_for texts, so that the size hint leaves space for any of them.
    for (const auto& other : props_.room_for)
        room_width_ = std::max(room_width_, text_width(qstr(other), font_));
    // Invalidates the lines_at cache, as font or content may have changed.
    cached_width_ = -1;
    // Only a change of size moves other widgets; a wrapped text may also change its height.
    if (hint != sizeHint() || min != minimumSizeHint() || (wraps() && natural_width_ > width()))
        updateGeometry();
}

void TextView::refresh_font() {
    measure();
    update();
}

QSize TextView::sizeHint() const {
    // A text held narrower than its lines (a fixed width) asks for the height it wraps to.
    const int width = offered_width(this, static_cast<int>(std::ceil(std::max(natural_width_, room_width_))));
    return QSize(width, heightForWidth(width));
}

QSize TextView::minimumSizeHint() const {
    return QSize(static_cast<int>(std::ceil(min_width_)), static_cast<int>(std::ceil(line_height_)));
}

QString TextView::shown_at(qreal width) const {
    if (props_.overflow == Overflow::Show || natural_width_ <= width) return text_;
    if (props_.overflow == Overflow::Hide) return {};
    const QFontMetricsF metrics(font_);
    QStringList lines = text_.split(QChar::LineSeparator);
    // Each line is elided on its own to the width.
    for (QString& line : lines) line = metrics.elidedText(line, Qt::ElideRight, width);
    return lines.join(QChar::LineSeparator);
}

std::vector<QTextLine> TextView::lay_out(QTextLayout& layout, qreal width) const {
    // Wrapped only where the lines do not fit: the same test as lines_at.
    const bool wrapped = wraps() && width < natural_width_;
    QTextOption option;
    option.setWrapMode(wrapped ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    // Unwrapped lines get at least natural width plus 1, so rounding never breaks a line.
    const qreal line_width = wrapped ? width : std::max(width, natural_width_ + 1);
    std::vector<QTextLine> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(line_width);
        lines.push_back(line);
    }
    return lines;
}

int TextView::lines_at(qreal width) const {
    if (!wraps() || width >= natural_width_) return hard_lines_;
    // The width is truncated to whole pixels as the cache key, so 200.3 and 200.9 share one entry.
    const int key = static_cast<int>(width);
    if (key == cached_width_) return cached_lines_;
    QTextLayout layout(text_, font_);
    const auto n = static_cast<int>(lay_out(layout, width).size());
    layout.endLayout();
    cached_width_ = key;
    // At least 1, so even an empty text is one line high.
    cached_lines_ = std::max(n, 1);
    return cached_lines_;
}

int TextView::heightForWidth(int width) const {
    return static_cast<int>(std::ceil(lines_at(offered_width(this, width)) * line_height_));
}

QSizeF TextView::painted_size() const {
    QTextLayout layout(shown_at(width()), font_);
    const std::vector<QTextLine> lines = lay_out(layout, width());
    qreal widest = 0;
    for (const auto& line : lines) widest = std::max(widest, line.naturalTextWidth());
    layout.endLayout();
    return {widest, static_cast<qreal>(lines.size()) * line_height_};
}

void TextView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(to_qcolor(props_.color.value_or(inherited_text_color(this, *ctx_))));
    const qreal w = width();
    QTextLayout layout(shown_at(w), font_);
    std::vector<QTextLine> lines = lay_out(layout, w);
    const qreal block = static_cast<qreal>(lines.size()) * line_height_;
    // Height 50 with two lines of 20 and Center alignment gives top (50-40)*0.5=5.
    const qreal top = (height() - block) * align_factor(props_.align_y);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto& line = lines[i];
        const qreal x = (w - line.naturalTextWidth()) * align_factor(props_.align_x);
        line.setPosition(
            QPointF(x, top + static_cast<qreal>(i) * line_height_ + (line_height_ - line.height()) / 2));
    }
    layout.endLayout();
    layout.draw(&p, QPointF(0, 0));
}

}  // namespace velmora::ui::qt
