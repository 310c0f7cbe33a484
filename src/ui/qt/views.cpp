/*
 * Turns UI nodes into Qt widgets: text, buttons, inputs, pick lists, checks and togglers, sliders,
 * bars, containers, boxes, stacks, scroll areas, mouse areas, tooltips, rules, pictures, canvases
 * and a virtual list. Most views follow one pattern: `apply` compares the incoming props with
 * those it kept, using a `first_` flag to force everything on the first call. It then calls
 * `updateGeometry` only when the size may change and `update` only when the look does. Styles are
 * resolved per status into fixed arrays whose slot order each `apply` picks and each `paintEvent`
 * reads back. The shared `RenderContext` supplies the theme, the default text size, saved scroll
 * offsets and the key callback.
 */
#include "ui/qt/views.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/qt/convert.h"
#include "ui/qt/image_cache.h"
#include "ui/qt/paint.h"

namespace velmora::ui::qt {

namespace {

// Restyles each status; true when any of them changed.
template <class S, std::size_t N, class F, class D>
bool restyle(std::array<S, N>& out, const F& fn, D fallback, const Theme& theme,
             const std::array<Status, N>& statuses) {
    // Slot i is styled for statuses[i], so a caller reads the array by the position it passed; a
    // button passing Active, Hovered, Pressed, Disabled later paints slot 3 when disabled. The
    // node's function wins over the fallback, and only slots that compare unequal are overwritten.
    bool changed = false;
    for (std::size_t i = 0; i < N; ++i) {
        S s = fn ? fn(theme, statuses[i]) : fallback(theme, statuses[i]);
        if (!(s == out[i])) {
            out[i] = s;
            changed = true;
        }
    }
    return changed;
}

// Any interaction without a case here, including the plain one, unsets the cursor so the widget
// shows whatever its parent shows.
void set_cursor(QWidget* w, Interaction i) {
    switch (i) {
        case Interaction::Pointer:
            w->setCursor(Qt::PointingHandCursor);
            break;
        case Interaction::Grab:
            w->setCursor(Qt::OpenHandCursor);
            break;
        case Interaction::Grabbing:
            w->setCursor(Qt::ClosedHandCursor);
            break;
        case Interaction::Crosshair:
            w->setCursor(Qt::CrossCursor);
            break;
        case Interaction::Text:
            w->setCursor(Qt::IBeamCursor);
            break;
        case Interaction::NotAllowed:
            w->setCursor(Qt::ForbiddenCursor);
            break;
        default:
            w->unsetCursor();
    }
}

// A toggler's track is this many times as wide as it is high.
constexpr qreal kTogglerAspect = 1.6;

// The share of the free space put before the content: Start and any other value give 0, Center
// 0.5, End 1. With 100 px free, centering offsets by 50.
qreal align_factor(Align a) {
    return a == Align::Center ? 0.5 : a == Align::End ? 1.0 : 0.0;
}

// Channels run 0..1 and are scaled to 0..255 integers, alpha included; for example r = 0.5 gives
// lround(127.5) = 128.
QString css(Color c) {
    return QString("rgba(%1, %2, %3, %4)")
        .arg(std::lround(c.r * 255))
        .arg(std::lround(c.g * 255))
        .arg(std::lround(c.b * 255))
        .arg(std::lround(c.a * 255));
}

// The layout is created with `w` as its parent and installed on it; margins and spacing start at
// zero so that padding applied later through set_margins is the only inset.
QBoxLayout* bare_box(QWidget* w) {
    auto* box = new BoundedBoxLayout(QBoxLayout::LeftToRight, w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    return box;
}

// Qt layouts take whole pixels, so each side is rounded half away from zero: 2.5 becomes 3.
void set_margins(QLayout* l, const Padding& p) {
    l->setContentsMargins(static_cast<int>(std::lround(p.left)), static_cast<int>(std::lround(p.top)),
                          static_cast<int>(std::lround(p.right)), static_cast<int>(std::lround(p.bottom)));
}

QPointF local(const QMouseEvent* e) {
    return e->position();
}

}  // namespace

// Ancestors are searched nearest first; one that is a TextColorSource but returns no colour is
// passed over, so the search goes on upward before falling back to the theme's text colour.
Color inherited_text_color(const QWidget* w, const RenderContext& ctx) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto s = dynamic_cast<const TextColorSource*>(p)) {
            if (auto c = s->text_color()) return *c;
        }
    }
    return ctx.theme.palette().text;
}

// Clamps into the widget's own minimum and maximum width: with min 50 and max 200, 300 gives 200
// and 10 gives 50.
int offered_width(const QWidget* w, int width) {
    return std::max(w->minimumWidth(), std::min(width, w->maximumWidth()));
}

// `width` is offered to the layout, inside the margins of its widget.
int BoundedBoxLayout::bounded(int width) const {
    // A layout without a widget has nothing to bound it, so the width goes through unchanged.
    const QWidget* w = parentWidget();
    if (!w) return width;
    const QMargins m = w->contentsMargins();
    const int side = m.left() + m.right();
    // The margins are added back so the clamp applies to the widget's full width, then removed
    // again: with 10 px margins on each side, a maximum width of 120 and 150 offered, 170 clamps
    // to 120 and the layout gets 100.
    return offered_width(w, width + side) - side;
}

// Height is computed for the width the widget could actually take, so a box in a widget with a
// maximum width reports the taller height its wrapped children need.
int BoundedBoxLayout::heightForWidth(int width) const {
    return QBoxLayout::heightForWidth(bounded(width));
}

int BoundedBoxLayout::minimumHeightForWidth(int width) const {
    return QBoxLayout::minimumHeightForWidth(bounded(width));
}

// ---- Text

TextView::TextView(const RenderContext* ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    // Text takes no focus and lets clicks through to whatever lies under it, such as a button
    // holding it.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TextView::apply(const TextProps& props) {
    // The size is resolved before comparing, so a props change from "unset" to the default size
    // still counts as no change of metrics.
    const float size = props.size.value_or(ctx_->default_text_size);
    // `size_` and `props_` still hold the previous values here; they must be compared before being
    // overwritten below.
    const bool metrics = first_ || size != size_ || props.content != props_.content ||
                         props.font != props_.font || props.line_height != props_.line_height ||
                         props.wrap != props_.wrap || props.overflow != props_.overflow ||
                         props.room_for != props_.room_for;
    // Colour and alignment changes only need a repaint; anything that feeds metrics also needs a
    // repaint, hence `metrics ||`.
    const bool look = metrics || props.color != props_.color || props.align_x != props_.align_x ||
                      props.align_y != props_.align_y;
    props_ = props;
    size_ = size;
    first_ = false;
    if (metrics) measure();
    if (look) update();
}

void TextView::measure() {
    // The old hints are taken before anything changes so the end of measure can tell whether other
    // widgets must relayout.
    const QSize hint = sizeHint(), min = minimumSizeHint();
    const QString raw = qstr(props_.content);
    text_ = raw;
    // A line separator makes QTextLayout break the line without starting a new paragraph, so one
    // layout covers all lines.
    text_.replace('\n', QChar::LineSeparator);
    font_ = make_font(props_.font, size_);
    line_height_ = props_.line_height.resolve(size_);
    // Counted on the raw text: "a\nb" gives 2, and an empty text still counts as one line.
    hard_lines_ = static_cast<int>(raw.count('\n')) + 1;
    // Measured as painted, so that a text given its own width is laid out on as many lines.
    natural_width_ = text_width(text_, font_);
    min_width_ = natural_width_;
    // Elided or hidden text may shrink to nothing; unwrapped shown text cannot shrink below its
    // natural width; wrapped text cannot shrink below its widest word.
    if (props_.overflow != Overflow::Show) {
        min_width_ = 0;
    } else if (props_.wrap) {
        min_width_ = 0;
        // Copied first because replace works in place and `raw` is const; newlines become spaces
        // so words on different lines are split alike, and empty pieces from repeated spaces are
        // skipped.
        for (const auto& word : QString(raw).replace('\n', ' ').split(' ', Qt::SkipEmptyParts)) {
            min_width_ = std::max(min_width_, text_width(word, font_));
        }
    }
    // The widest of the alternative texts: sizeHint asks for at least this much, so switching the
    // content to one of them leaves the width unchanged.
    room_width_ = 0;
    for (const auto& other : props_.room_for)
        room_width_ = std::max(room_width_, text_width(qstr(other), font_));
    // The line-count cache belongs to the old text and font.
    cached_width_ = -1;
    // Only a change of size moves other widgets; a wrapped text may also change its height.
    if (hint != sizeHint() || min != minimumSizeHint() || (wraps() && natural_width_ > width()))
        updateGeometry();
}

// Re-measures with unchanged props, so a font that make_font now builds differently takes effect.
void TextView::refresh_font() {
    measure();
    update();
}

QSize TextView::sizeHint() const {
    // A text held narrower than its lines (a fixed width) asks for the height it wraps to.
    const int width = offered_width(this, static_cast<int>(std::ceil(std::max(natural_width_, room_width_))));
    // Example: natural width 300, maximum width 120, wrapping on, three lines of 20 px at 120
    // gives a hint of 120x60.
    return QSize(width, heightForWidth(width));
}

QSize TextView::minimumSizeHint() const {
    // One line high at least; the width is whatever measure found the text can shrink to.
    return QSize(static_cast<int>(std::ceil(min_width_)), static_cast<int>(std::ceil(line_height_)));
}

QString TextView::shown_at(qreal width) const {
    // The comparison uses the widest line, so every line passes whole when the widest one fits.
    if (props_.overflow == Overflow::Show || natural_width_ <= width) return text_;
    if (props_.overflow == Overflow::Hide) return {};
    const QFontMetricsF metrics(font_);
    // Each hard line is elided on its own, so a long first line is cut without touching a short
    // second one.
    QStringList lines = text_.split(QChar::LineSeparator);
    for (QString& line : lines) line = metrics.elidedText(line, Qt::ElideRight, width);
    return lines.join(QChar::LineSeparator);
}

std::vector<QTextLine> TextView::lay_out(QTextLayout& layout, qreal width) const {
    // Wrapped only where the lines do not fit: the same test as lines_at.
    const bool wrapped = wraps() && width < natural_width_;
    QTextOption option;
    option.setWrapMode(wrapped ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    // Without wrapping, each line gets a little more than the measured width so rounding cannot
    // break a line that was measured to fit.
    const qreal line_width = wrapped ? width : std::max(width, natural_width_ + 1);
    std::vector<QTextLine> lines;
    layout.beginLayout();
    // createLine returns an invalid line once the text is used up, which ends the loop; the
    // QTextLine handles point into `layout` and are only usable while it lives.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(line_width);
        lines.push_back(line);
    }
    return lines;
}

int TextView::lines_at(qreal width) const {
    // Text that is not wrapped, or fits, has exactly its hard lines at any width.
    if (!wraps() || width >= natural_width_) return hard_lines_;
    // A single-entry cache keyed by whole pixels: layout passes ask the same width many times, and
    // measure clears it.
    const int key = static_cast<int>(width);
    if (key == cached_width_) return cached_lines_;
    QTextLayout layout(text_, font_);
    const auto n = static_cast<int>(lay_out(layout, width).size());
    layout.endLayout();
    cached_width_ = key;
    // At least one line, so even an empty text keeps one line of height.
    cached_lines_ = std::max(n, 1);
    return cached_lines_;
}

int TextView::heightForWidth(int width) const {
    // Rounded up after multiplying: 3 lines of 18.4 px give 55.2, reported as 56.
    return static_cast<int>(std::ceil(lines_at(offered_width(this, width)) * line_height_));
}

QSizeF TextView::painted_size() const {
    // Measured on the text as painted, so an elided text reports its shortened width.
    QTextLayout layout(shown_at(width()), font_);
    const std::vector<QTextLine> lines = lay_out(layout, width());
    qreal widest = 0;
    for (const auto& line : lines) widest = std::max(widest, line.naturalTextWidth());
    layout.endLayout();
    // The height counts lines at the fixed line height, not each line's own height.
    return {widest, static_cast<qreal>(lines.size()) * line_height_};
}

void TextView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The node's colour wins; otherwise the nearest ancestor colour, then the theme's.
    p.setPen(to_qcolor(props_.color.value_or(inherited_text_color(this, *ctx_))));
    const qreal w = width();
    QTextLayout layout(shown_at(w), font_);
    std::vector<QTextLine> lines = lay_out(layout, w);
    const qreal block = static_cast<qreal>(lines.size()) * line_height_;
    // The block of lines is placed in the free height: a 40 px widget with two 15 px lines
    // centered starts at (40 - 30) * 0.5 = 5.
    const qreal top = (height() - block) * align_factor(props_.align_y);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto& line = lines[i];
        // Each line is aligned across on its own, so centered text with lines of different length
        // centers each one.
        const qreal x = (w - line.naturalTextWidth()) * align_factor(props_.align_x);
        line.setPosition(
            QPointF(x, top + static_cast<qreal>(i) * line_height_ + (line_height_ - line.height()) / 2));
    }
    // Positions are set before the layout ends, and drawing happens only after it ends.
    layout.endLayout();
    layout.draw(&p, QPointF(0, 0));
}

// ---- Button

ButtonView::ButtonView(const RenderContext* ctx, QWidget* parent)
    : QAbstractButton(parent), ctx_(ctx), box_(bare_box(this)) {
    // The button does not take focus and tracks hover so the hovered style can be painted.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The handler is copied before the call, so it stays alive even if the call leads to apply
        // replacing `on_press_`.
        if (auto f = on_press_) f();
    });
}

void ButtonView::apply(const node::Button& n) {
    // Padding goes onto the child layout, so content sits inside it; margins are only touched on
    // the first call or a change.
    if (first_ || n.props.padding != props_.padding) set_margins(box_, n.props.padding);
    props_ = n.props;
    const bool restyled = restyle(styles_, n.style, defaults::button_primary, ctx_->theme,
                                  {Status::Active, Status::Hovered, Status::Pressed, Status::Disabled});
    if (restyled || first_) {
        // Only the active style's shadow is used, whatever state the button is in.
        set_shadow(this, styles_[0].shadow);
        update();
    }
    // A button without a press handler is disabled: it paints slot 3, gets no hand cursor and
    // emits no click.
    const bool enabled = static_cast<bool>(n.on_press);
    if (first_ || enabled != isEnabled()) {
        setEnabled(enabled);
        if (enabled) {
            setCursor(Qt::PointingHandCursor);
        } else {
            unsetCursor();
        }
        update();
    }
    on_press_ = n.on_press;
    first_ = false;
}

const ButtonStyle& ButtonView::current() const {
    // Checked from most to least binding: disabled, then pressed, then hovered, else active.
    if (!isEnabled()) return styles_[3];
    if (isDown()) return styles_[2];
    if (underMouse()) return styles_[1];
    return styles_[0];
}

void ButtonView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const auto& s = current();
    // Only the box is painted here; the button's content is drawn by its child widgets in `box_`.
    paint_box(p, rect(), s.background, s.border);
}

// ---- Text input

TextInputView::TextInputView(const RenderContext* ctx, QWidget* parent) : QLineEdit(parent), ctx_(ctx) {
    // Only a click gives it the focus: neither the window's activation, nor Tab, nor the removal of a
    // focused widget on a page change moves the keys (and the board's arrow keys) into a box.
    setFocusPolicy(Qt::ClickFocus);
    // textEdited fires for user edits only, not for setText, so the value set by apply is never
    // sent back to `on_input_`.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (auto f = on_input_) f(t.toStdString());
    });
    connect(this, &QLineEdit::returnPressed, this, [this] {
        // The handler is copied first, as with the input handler above.
        if (auto f = on_submit_) f();
    });
}

void TextInputView::apply(const node::TextInput& n) {
    const auto& p = n.props;
    const QString value = qstr(p.value);
    // Text is only replaced when it differs, keeping the caret; it is clamped to the new length,
    // so a caret at 5 in a value shortened to "abc" goes to 3.
    if (text() != value) {
        const int caret = cursorPosition();
        setText(value);
        setCursorPosition(std::min(caret, static_cast<int>(value.size())));
    }
    if (first_ || p.placeholder != props_.placeholder) setPlaceholderText(qstr(p.placeholder));
    if (first_ || p.secure != props_.secure) setEchoMode(p.secure ? QLineEdit::Password : QLineEdit::Normal);
    const float size = p.size.value_or(ctx_->default_text_size);
    // The font is also rebuilt when the widget's pixel size no longer matches the requested size,
    // even if props did not change.
    if (first_ || p.font != props_.font || p.size != props_.size || font().pixelSize() != std::lround(size)) {
        setFont(make_font(p.font, size));
    }
    // With no input handler the box is read-only, and the fourth style slot is applied through the
    // `:read-only` rule below.
    const bool read_only = !n.on_input;
    if (read_only != isReadOnly()) setReadOnly(read_only);
    const bool restyled = restyle(styles_, n.style, defaults::text_input, ctx_->theme,
                                  {Status::Active, Status::Hovered, Status::Focused, Status::Disabled});
    if (restyled || first_ || p.padding != props_.padding) {
        // One style-sheet block per state; only the top-left radius is used for all corners.
        auto rule = [&](const char* selector, const TextInputStyle& s) {
            return QString(
                       "%1 { background-color: %2; color: %3; border: %4px solid %5; border-radius: %6px; "
                       "selection-background-color: %7; }")
                .arg(selector, css(s.background), css(s.value))
                .arg(s.border.width)
                .arg(css(s.border.color))
                .arg(s.border.radius.top_left)
                .arg(css(s.selection));
        };
        // Order matters in a Qt style sheet: of equally specific rules the later one wins, so
        // focus beats hover and read-only beats both.
        QString sheet = rule("QLineEdit", styles_[0]) + rule("QLineEdit:hover", styles_[1]) +
                        rule("QLineEdit:focus", styles_[2]) + rule("QLineEdit:read-only", styles_[3]);
        // Padding goes in its own rule, in CSS order top, right, bottom, left.
        sheet += QString("QLineEdit { padding: %1px %2px %3px %4px; }")
                     .arg(p.padding.top)
                     .arg(p.padding.right)
                     .arg(p.padding.bottom)
                     .arg(p.padding.left);
        setStyleSheet(sheet);
        // The placeholder colour is set through the palette, separately from the style sheet,
        // using the active style.
        QPalette pal = palette();
        pal.setColor(QPalette::PlaceholderText, to_qcolor(styles_[0].placeholder));
        setPalette(pal);
    }
    props_ = p;
    on_input_ = n.on_input;
    on_submit_ = n.on_submit;
    first_ = false;
}

void TextInputView::refresh_font() {
    setFont(make_font(props_.font, props_.size.value_or(ctx_->default_text_size)));
}

void TextInputView::keyPressEvent(QKeyEvent* e) {
    QLineEdit::keyPressEvent(e);
    // Escape first reaches the line edit, then drops the focus so keys go back to the rest of the
    // window.
    if (e->key() == Qt::Key_Escape) clearFocus();
    // Accepted so the key does not also travel up to the parent widgets; the app still sees it
    // through on_key.
    e->accept();
    // Releases go the same way below, with `false` in the second argument.
    if (ctx_->on_key) ctx_->on_key(*e, true, true);
}

void TextInputView::keyReleaseEvent(QKeyEvent* e) {
    QLineEdit::keyReleaseEvent(e);
    e->accept();
    if (ctx_->on_key) ctx_->on_key(*e, false, true);
}

// ---- Pick list

PickListView::PickListView(const RenderContext* ctx, QWidget* parent) : QComboBox(parent), ctx_(ctx) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // activated fires on the user's choice only, not when apply sets the index; a negative index
    // means no item and is ignored.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        if (i < 0) return;
        if (auto f = on_select_) f(static_cast<std::size_t>(i));
    });
}

void PickListView::apply(const node::PickList& n) {
    const auto& p = n.props;
    bool geometry = false;
    // The list is rebuilt only when the options change; signals are blocked while it is cleared
    // and refilled.
    if (first_ || p.options != props_.options) {
        QSignalBlocker block(this);
        clear();
        for (const auto& o : p.options) addItem(qstr(o));
        geometry = true;
    }
    // A selection outside the options counts as none: selected 5 with three options gives -1, an
    // empty box.
    int want = p.selected && *p.selected < p.options.size() ? static_cast<int>(*p.selected) : -1;
    if (currentIndex() != want) {
        QSignalBlocker block(this);
        setCurrentIndex(want);
        update();
    }
    if (first_ || p.placeholder != props_.placeholder) {
        setPlaceholderText(qstr(p.placeholder));
        geometry = true;
    }
    // The shown text changes what is painted and may change the hint width.
    if (p.shown != props_.shown) {
        update();
        geometry = true;
    }
    const float size = p.text_size.value_or(ctx_->default_text_size);
    // The popup list gets the same font as the box.
    if (first_ || size != text_size_ || p.font != props_.font) {
        QFont f = make_font(p.font, size);
        setFont(f);
        view()->setFont(f);
        text_size_ = size;
        geometry = true;
    }
    if (p.padding != props_.padding) geometry = true;
    const bool restyled =
        restyle(styles_, n.style, defaults::pick_list, ctx_->theme, {Status::Active, Status::Hovered});
    // The menu style is resolved on every apply, but the list's style sheet is rebuilt only when
    // it differs.
    MenuStyle menu = n.menu_style ? n.menu_style(ctx_->theme) : defaults::menu(ctx_->theme);
    if (first_ || !(menu == menu_)) {
        menu_ = menu;
        menu_sheet_ =
            QString(
                "QAbstractItemView { background-color: %1; color: %2; border: %3px solid %4; "
                "selection-background-color: %5; selection-color: %6; outline: 0; }")
                .arg(css(menu.background), css(menu.text_color))
                .arg(menu.border.width)
                .arg(css(menu.border.color), css(menu.selected_background), css(menu.selected_text_color));
        view()->setStyleSheet(menu_sheet_);
    }
    // Props are stored before updateGeometry, since sizeHint reads the padding from `props_`.
    props_ = p;
    on_select_ = n.on_select;
    first_ = false;
    if (restyled) update();
    if (geometry) updateGeometry();
}

void PickListView::refresh_font() {
    QFont f = make_font(props_.font, text_size_);
    setFont(f);
    view()->setFont(f);
    updateGeometry();
    update();
}

QString PickListView::shown_text() const {
    // A chosen item shows its text; otherwise the node's shown text if it has one, else nothing.
    if (currentIndex() >= 0) return currentText();
    return props_.shown ? qstr(*props_.shown) : QString();
}

QSize PickListView::sizeHint() const {
    // Wide enough for the placeholder, the shown text and every item, so choosing another item
    // does not resize the box.
    qreal widest = std::max(text_width(placeholderText(), font()), text_width(shown_text(), font()));
    for (int i = 0; i < count(); ++i) widest = std::max(widest, text_width(itemText(i), font()));
    // The arrow handle is 0.6 of the text size, with an 8 px gap before it.
    const qreal handle = text_size_ * 0.6;
    const qreal w = props_.padding.left + widest + 8 + handle + props_.padding.right;
    // Example: text size 16, widest text 100, padding 8 all round: the width is 8 + 100 + 8 + 9.6
    // + 8 = 133.6, giving 134, and the height is 8 + ceil(20.8) + 8 = 37.
    const qreal h = props_.padding.top + std::ceil(text_size_ * 1.3) + props_.padding.bottom;
    return QSize(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
}

QSize PickListView::minimumSizeHint() const {
    const qreal handle = text_size_ * 0.6;
    // At minimum the padding, the handle and 24 px for a few elided characters.
    return QSize(static_cast<int>(props_.padding.left + props_.padding.right + handle + 24),
                 sizeHint().height());
}

QRectF PickListView::text_rect() const {
    const qreal handle = text_size_ * 0.6;
    // Text stops before the handle and its 8 px gap, so elision never runs under the arrow.
    return QRectF(rect()).adjusted(props_.padding.left, props_.padding.top,
                                   -(props_.padding.right + handle + 8), -props_.padding.bottom);
}

void PickListView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pick list has only active and hovered slots.
    const auto& s = underMouse() ? styles_[1] : styles_[0];
    paint_box(p, rect(), s.background, s.border);
    const qreal handle = text_size_ * 0.6;
    const QRectF area = text_rect();
    // With a choice or a shown text the text colour is used; otherwise the placeholder is drawn in
    // the placeholder colour.
    const bool chosen = currentIndex() >= 0 || props_.shown.has_value();
    p.setFont(font());
    p.setPen(to_qcolor(chosen ? s.text_color : s.placeholder_color));
    QFontMetricsF fm(font());
    p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(chosen ? shown_text() : placeholderText(), Qt::ElideRight, area.width()));
    // The handle is centered inside the right padding: its centre is half a handle left of the
    // padding.
    const qreal cx = width() - props_.padding.right - handle / 2, cy = height() / 2.0;
    QPainterPath arrow;
    // A downward triangle as wide as the handle and half as high, centered on the widget's height.
    arrow.moveTo(cx - handle / 2, cy - handle / 4);
    arrow.lineTo(cx + handle / 2, cy - handle / 4);
    arrow.lineTo(cx, cy + handle / 4);
    arrow.closeSubpath();
    p.fillPath(arrow, to_qcolor(s.handle_color));
}

void PickListView::wheelEvent(QWheelEvent* e) {
    // Ignored so the wheel event goes on to the parent widgets.
    e->ignore();
}  // scrolling moves the page, not the choice

// ---- Checkbox, toggler, radio

CheckView::CheckView(Mode mode, const RenderContext* ctx, QWidget* parent)
    : QWidget(parent), mode_(mode), ctx_(ctx) {
    // No focus, and hover tracked so the hovered style can be painted.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void CheckView::apply(const CheckProps& props, const CheckStyleFn& style, std::function<void()> on_click) {
    // The default style depends on the mode; a node style function replaces it for all three.
    auto fallback = mode_ == Mode::Checkbox ? defaults::checkbox
                    : mode_ == Mode::Radio  ? defaults::radio
                                            : defaults::toggler;
    const bool restyled =
        restyle(styles_, style, fallback, ctx_->theme, {Status::Active, Status::Hovered, Status::Disabled});
    const bool changed = first_ || !(props == props_);
    // Only the label, sizes, spacing and font change the size hint; other props such as `checked`
    // need just a repaint.
    const bool geometry = first_ || props.label != props_.label || props.size != props_.size ||
                          props.spacing != props_.spacing || props.text_size != props_.text_size ||
                          props.font != props_.font;
    // Taken before `on_click_` is replaced, to tell whether the view turned clickable or not.
    const bool was_enabled = static_cast<bool>(on_click_);
    props_ = props;
    on_click_ = std::move(on_click);
    if (first_ || was_enabled != static_cast<bool>(on_click_)) {
        if (on_click_) {
            setCursor(Qt::PointingHandCursor);
        } else {
            unsetCursor();
        }
    }
    first_ = false;
    if (geometry) updateGeometry();
    if (changed || restyled || was_enabled != static_cast<bool>(on_click_)) update();
}

QFont CheckView::label_font() const {
    return make_font(props_.font, props_.text_size.value_or(ctx_->default_text_size));
}

QSize CheckView::sizeHint() const {
    const qreal s = props_.size;
    // A toggler's track is 1.6 times its height wide; a checkbox or radio mark is square: size 20
    // gives 32 or 20.
    const qreal mark = mode_ == Mode::Toggler ? kTogglerAspect * s : s;
    const float text_size = props_.text_size.value_or(ctx_->default_text_size);
    // High enough for the mark and for a line of label text at 1.3 times the text size.
    qreal w = mark, h = std::max<qreal>(s, std::ceil(text_size * 1.3));
    if (!props_.label.empty()) w += props_.spacing + label_size().width();
    return QSize(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
}

QRectF CheckView::label_rect() const {
    // The label gets what the mark and spacing leave, never less than zero.
    const qreal room = std::max<qreal>(0, width() - mark_rect().width() - props_.spacing);
    // With the label first it starts at the left edge and the mark moves to the right.
    const qreal x = props_.label_first ? 0 : mark_rect().width() + props_.spacing;
    return QRectF(x, 0, room, height());
}

QSizeF CheckView::label_size() const {
    if (props_.label.empty()) return {};
    const QFont font = label_font();
    return {text_width(qstr(props_.label), font), QFontMetricsF(font).height()};
}

QRectF CheckView::mark_rect() const {
    const qreal s = props_.size;
    const qreal w = mode_ == Mode::Toggler ? kTogglerAspect * s : s;
    const qreal x = props_.label_first ? width() - w : 0;
    // The mark is centered vertically in the widget's height.
    return QRectF(x, (height() - s) / 2, w, s);
}

void CheckView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Without a click handler the disabled slot is painted, whatever the hover.
    const auto& st = !on_click_ ? styles_[2] : underMouse() ? styles_[1] : styles_[0];
    const bool on = props_.checked;
    const QRectF m = mark_rect();
    const qreal s = props_.size;
    const Color fill = on ? st.checked_background : st.background;
    const Color mark = on ? st.checked_mark : st.mark;
    switch (mode_) {
        case Mode::Checkbox: {
            paint_box(p, m, fill, st.border);
            if (on) {
                // The tick's stroke scales with the mark, but is at least 1.5 px.
                QPen pen(to_qcolor(mark), std::max<qreal>(1.5, s / 8), Qt::SolidLine, Qt::RoundCap,
                         Qt::RoundJoin);
                p.setPen(pen);
                QPainterPath tick;
                // The tick points are fractions of the mark's size, so the tick scales with it.
                tick.moveTo(m.left() + s * 0.22, m.top() + s * 0.52);
                tick.lineTo(m.left() + s * 0.42, m.top() + s * 0.72);
                tick.lineTo(m.left() + s * 0.78, m.top() + s * 0.3);
                p.drawPath(tick);
            }
            break;
        }
        case Mode::Radio: {
            Border round = st.border;
            // A radius of half the size turns the square mark into a circle.
            round.radius = static_cast<float>(s / 2);
            paint_box(p, m, fill, round);
            if (on) {
                p.setPen(Qt::NoPen);
                p.setBrush(to_qcolor(mark));
                p.drawEllipse(m.center(), s * 0.28, s * 0.28);
            }
            break;
        }
        case Mode::Toggler: {
            Border track = st.border;
            track.radius = static_cast<float>(s / 2);
            paint_box(p, m, fill, track);
            // The knob is inset 2 px from the track and sits half a size from the end: at size 20
            // the track is 32 wide, the knob radius 8, its centre 10 from the left when off and 10
            // from the right when on.
            const qreal r = s / 2 - 2;
            const qreal cx = on ? m.right() - s / 2 : m.left() + s / 2;
            p.setPen(Qt::NoPen);
            p.setBrush(to_qcolor(mark));
            p.drawEllipse(QPointF(cx, m.center().y()), r, r);
            break;
        }
    }
    if (!props_.label.empty()) {
        p.setFont(label_font());
        p.setPen(to_qcolor(st.text_color.value_or(inherited_text_color(this, *ctx_))));
        // The label is drawn on one line inside the label rectangle.
        p.drawText(label_rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, qstr(props_.label));
    }
}

void CheckView::mousePressEvent(QMouseEvent* e) {
    // Ignored presses go on to the parent; without a click handler nothing is pressed.
    if (e->button() != Qt::LeftButton || !on_click_) return e->ignore();
    pressed_ = true;
    e->accept();
}

void CheckView::mouseReleaseEvent(QMouseEvent* e) {
    // Qt sends the release to the widget that took the press, so `pressed_` marks a press that
    // began here.
    if (!pressed_ || e->button() != Qt::LeftButton) return e->ignore();
    pressed_ = false;
    e->accept();
    // Releasing outside the view cancels the click, so dragging off a checkbox does not toggle it.
    if (rect().contains(e->position().toPoint())) {
        if (auto f = on_click_) f();
    }
}

// ---- Slider

SliderView::SliderView(const RenderContext* ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void SliderView::apply(const node::Slider& n) {
    const bool restyled = restyle(styles_, n.style, defaults::slider, ctx_->theme,
                                  {Status::Active, Status::Hovered, Status::Pressed});
    const bool changed = first_ || !(n.props == props_);
    // Compared before `props_` is overwritten, since the height feeds the size hint.
    if (n.props.height != props_.height) updateGeometry();
    props_ = n.props;
    // While dragging, the last value sent is kept, so the app's echo of an older value cannot
    // cause the same value to be sent again.
    if (!dragging_) last_sent_ = props_.value;
    on_change_ = n.on_change;
    on_release_ = n.on_release;
    first_ = false;
    if (changed || restyled) update();
}

double SliderView::value_at(qreal x) const {
    const qreal r = styles_[0].handle_radius;
    // The handle's radius is kept free at each end, and the usable length is at least 1 px.
    const qreal usable = std::max<qreal>(1, width() - 2 * r);
    const double t = std::clamp((x - r) / usable, 0.0, 1.0);
    double v = props_.min + t * (props_.max - props_.min);
    // Values snap to whole steps counted from min.
    if (props_.step > 0) v = props_.min + std::round((v - props_.min) / props_.step) * props_.step;
    // Clamped to the range whichever way round min and max are, so snapping cannot overshoot max.
    return std::clamp(v, std::min(props_.min, props_.max), std::max(props_.min, props_.max));
}

void SliderView::drag_to(qreal x) {
    const double v = value_at(x);
    // Moves within one step give the same value and send nothing.
    if (v == last_sent_) return;
    last_sent_ = v;
    if (auto f = on_change_) f(v);
}

void SliderView::mousePressEvent(QMouseEvent* e) {
    // Without a change handler the slider cannot be dragged and the press goes on to the parent.
    if (e->button() != Qt::LeftButton || !on_change_) return e->ignore();
    dragging_ = true;
    drag_to(e->position().x());
    update();
}

void SliderView::mouseMoveEvent(QMouseEvent* e) {
    // Qt delivers moves only while a button is held here, as mouse tracking is never turned on.
    if (dragging_) drag_to(e->position().x());
}

void SliderView::mouseReleaseEvent(QMouseEvent* e) {
    if (!dragging_ || e->button() != Qt::LeftButton) return e->ignore();
    dragging_ = false;
    // The repaint leaves the dragging style before the release handler runs.
    update();
    if (auto f = on_release_) f();
}

void SliderView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& s = dragging_ ? styles_[2] : underMouse() ? styles_[1] : styles_[0];
    const qreal r = s.handle_radius;
    const double span = props_.max - props_.min;
    // The handle follows the value from props, not the pointer, so it moves once the app applies
    // the new value; an empty range puts it at the start.
    const double t = span == 0 ? 0 : std::clamp((props_.value - props_.min) / span, 0.0, 1.0);
    const qreal x = r + t * std::max<qreal>(0, width() - 2 * r);
    const qreal cy = height() / 2.0;
    const QRectF rail(r, cy - s.rail_width / 2, std::max<qreal>(0, width() - 2 * r), s.rail_width);
    p.fillRect(rail, to_qcolor(s.rail_empty));
    // The filled part runs from the rail's left end to the handle centre.
    p.fillRect(QRectF(rail.left(), rail.top(), x - rail.left(), rail.height()), to_qcolor(s.rail_filled));
    Border ring = s.handle_border;
    ring.radius = static_cast<float>(r);
    paint_box(p, QRectF(x - r, cy - r, 2 * r, 2 * r), s.handle, ring);
}

// ---- Progress bar

ProgressView::ProgressView(const RenderContext* ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressView::apply(const node::ProgressBar& n) {
    // The style is resolved on every apply and stored even when nothing is repainted.
    ProgressBarStyle s = n.style ? n.style(ctx_->theme) : defaults::progress_bar(ctx_->theme);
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
    // An empty or inverted range draws no bar; otherwise the value's share is clamped to 0..1.
    const qreal t = span <= 0 ? 0 : std::clamp((props_.value - props_.min) / span, 0.0f, 1.0f);
    if (t > 0) {
        // The bar has no border of its own but takes the outer radius, so its corners match.
        Border bar;
        bar.radius = style_.border.radius;
        paint_box(p, QRectF(r.left(), r.top(), r.width() * t, r.height()), style_.bar, bar);
    }
}

// ---- Container

void set_shadow(QWidget* w, const Shadow& shadow) {
    // An existing drop shadow is reused and only its settings change.
    auto* effect = dynamic_cast<QGraphicsDropShadowEffect*>(w->graphicsEffect());
    if (!shadow.visible()) {
        // Setting a null effect makes Qt delete the one installed.
        if (effect) w->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        // The effect is parented to the widget and installed on it, so it lives as long as the
        // widget.
        effect = new QGraphicsDropShadowEffect(w);
        w->setGraphicsEffect(effect);
    }
    effect->setColor(to_qcolor(shadow.color));
    effect->setOffset(shadow.offset.x, shadow.offset.y);
    effect->setBlurRadius(shadow.blur_radius);
}

ContainerView::ContainerView(const RenderContext* ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), box_(bare_box(this)) {
    setFocusPolicy(Qt::NoFocus);
}

void ContainerView::apply(const node::Container& n) {
    // Padding is applied as margins of the content layout, so children sit inside it.
    if (first_ || n.props.padding != props_.padding) set_margins(box_, n.props.padding);
    props_ = n.props;
    ContainerStyle s = n.style ? n.style(ctx_->theme) : defaults::container_transparent(ctx_->theme);
    if (first_ || !(s == style_)) {
        // The shadow is only reset when it differs, so other style changes leave the effect alone.
        if (first_ || !(s.shadow == style_.shadow)) set_shadow(this, s.shadow);
        style_ = s;
        update();
    }
    first_ = false;
}

void ContainerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint_box(p, rect(), style_.background, style_.border);
}

// ---- Row, column

BoxView::BoxView(bool horizontal, QWidget* parent)
    : QWidget(parent),
      box_(new BoundedBoxLayout(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this)) {
    setFocusPolicy(Qt::NoFocus);
    // The box starts with no margins or spacing until apply sets them.
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(0);
}

void BoxView::apply(const BoxProps& props) {
    // Spacing is rounded to whole pixels for the layout.
    if (first_ || props.spacing != props_.spacing)
        box_->setSpacing(static_cast<int>(std::lround(props.spacing)));
    if (first_ || props.padding != props_.padding) set_margins(box_, props.padding);
    props_ = props;
    first_ = false;
}

void BoxView::set_trailing_stretch(bool on) {
    // Adding and removing are each done at most once, so the layout holds at most one trailing
    // stretch.
    if (on == stretch_) return;
    if (on) {
        box_->addStretch(1);
    } else {
        // Removal takes the last item, relying on the stretch still being last; the taken item is
        // owned by the caller and deleted here.
        delete box_->takeAt(box_->count() - 1);
    }
    stretch_ = on;
}

// ---- Stack

StackLayout::~StackLayout() {
    // The layout owns its items and deletes each one; the widgets belong to the parent widget.
    for (auto& i : items_) delete i.item;
}

void StackLayout::insert(int index, QWidget* w, bool fill_x, bool fill_y) {
    // Reparents the widget to the layout's widget before it is listed.
    addChildWidget(w);
    // An out-of-range index is clamped: index 10 with three layers appends at 3, a negative one
    // inserts at 0.
    index = std::clamp(index, 0, count());
    items_.insert(items_.begin() + index, Item{new QWidgetItem(w), fill_x, fill_y});
    invalidate();
}

void StackLayout::set_fill(int index, bool fill_x, bool fill_y) {
    // `at` throws for an index outside the layers.
    auto& i = items_.at(static_cast<std::size_t>(index));
    if (i.fill_x == fill_x && i.fill_y == fill_y) return;
    i.fill_x = fill_x;
    i.fill_y = fill_y;
    invalidate();
}

void StackLayout::addItem(QLayoutItem* item) {
    // Items added through QLayout's own interface fill both directions.
    items_.push_back(Item{item, true, true});
}

QLayoutItem* StackLayout::itemAt(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return items_[static_cast<std::size_t>(index)].item;
}

QLayoutItem* StackLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items_[static_cast<std::size_t>(index)].item;
    items_.erase(items_.begin() + index);
    invalidate();
    return item;
}

QSize StackLayout::sizeHint() const {
    QSize s(0, 0);
    // A stack is as large as its largest layer in each direction separately.
    for (const auto& i : items_) s = s.expandedTo(i.item->sizeHint());
    return s;
}

QSize StackLayout::minimumSize() const {
    QSize s(0, 0);
    for (const auto& i : items_) s = s.expandedTo(i.item->minimumSize());
    return s;
}

QSize StackLayout::item_size(const Item& i, QSize size) {
    // The hint is capped to the room given, so no layer is set larger than the stack.
    const QSize hint = i.item->sizeHint().boundedTo(size);
    const int width = i.fill_x ? size.width() : hint.width();
    if (i.fill_y) return QSize(width, size.height());
    if (i.item->hasHeightForWidth())
        return QSize(width, std::min(size.height(), i.item->heightForWidth(width)));
    return QSize(width, hint.height());
}

// Only a layer that takes its own height makes the stack's height depend on its width: filling
// layers take what the stack gets.
bool StackLayout::hasHeightForWidth() const {
    return std::any_of(items_.begin(), items_.end(),
                       [](const Item& i) { return !i.fill_y && i.item->hasHeightForWidth(); });
}

int StackLayout::heightForWidth(int width) const {
    int h = 0;
    for (const auto& i : items_) {
        // Filling layers take the stack's height, so they only add their minimum; the others count
        // at their own height for `width`, unbounded.
        h = std::max(h, i.fill_y ? i.item->minimumSize().height()
                                 : item_size(i, QSize(width, QWIDGETSIZE_MAX)).height());
    }
    return h;
}

void StackLayout::setGeometry(const QRect& r) {
    QLayout::setGeometry(r);
    // Every layer starts at the stack's top-left corner, so layers overlap.
    for (const auto& i : items_) i.item->setGeometry(QRect(r.topLeft(), item_size(i, r.size())));
}

Qt::Orientations StackLayout::expandingDirections() const {
    Qt::Orientations o;
    // The stack expands in any direction one of its layers expands in.
    for (const auto& i : items_) o |= i.item->expandingDirections();
    return o;
}

StackView::StackView(QWidget* parent) : QWidget(parent), layout_(new StackLayout(this)) {
    setFocusPolicy(Qt::NoFocus);
}

bool is_solid(const QWidget* w) {
    // Containers decide for themselves; boxes, stacks, spaces and tooltips are never solid
    // themselves, so the search looks at their children.
    if (auto c = dynamic_cast<const ContainerView*>(w)) return c->solid();
    if (dynamic_cast<const BoxView*>(w) || dynamic_cast<const StackView*>(w) ||
        dynamic_cast<const SpaceView*>(w) || dynamic_cast<const TooltipView*>(w)) {
        return false;
    }
    // A canvas is solid only while it takes mouse events.
    if (dynamic_cast<const CanvasView*>(w)) return !w->testAttribute(Qt::WA_TransparentForMouseEvents);
    return true;
}

namespace {

void collect_solid(QWidget* root, QWidget* w, QRegion& region, QObject* filter) {
    for (QObject* o : w->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        // Separate windows and hidden widgets cover nothing of this layer.
        if (!c || c->isWindow() || c->isHidden()) continue;
        // Each visited child is watched so its moves, resizes and showing or hiding recompute the
        // masks.
        c->installEventFilter(filter);
        if (is_solid(c)) {
            QRect r(c->mapTo(root, QPoint(0, 0)), c->size());
            // A widget with a graphics effect such as a shadow paints outside its rectangle, so 24
            // px are added around it.
            if (c->graphicsEffect()) r = r.marginsAdded(QMargins(24, 24, 24, 24));
            region += r;
        } else {
            // A non-solid child is searched through for solid descendants.
            collect_solid(root, c, region, filter);
        }
    }
}

}  // namespace

void StackView::schedule_masks() {
    // Any number of triggers in one pass of the event loop lead to a single recompute, run after
    // the current events.
    if (masks_pending_) return;
    masks_pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            masks_pending_ = false;
            update_masks();
        },
        Qt::QueuedConnection);
}

void StackView::update_masks() {
    for (int i = 0; i < layout_->count(); ++i) {
        QWidget* layer = layout_->itemAt(i)->widget();
        if (!layer) continue;
        layer->installEventFilter(this);
        // The bottom layer and solid layers take the mouse over their whole area and have any mask
        // removed.
        if (i == 0 || is_solid(layer)) {
            layer->setAttribute(Qt::WA_TransparentForMouseEvents, false);
            if (!layer->mask().isEmpty()) layer->clearMask();
            continue;
        }
        // An upper layer that is not solid is masked to its solid descendants, so clicks elsewhere
        // fall through to layers beneath; the mask also clips its painting, hence the shadow
        // margin.
        QRegion region;
        collect_solid(layer, layer, region, this);
        if (region.isEmpty()) {
            // With no solid content the whole layer lets the mouse through.
            layer->setAttribute(Qt::WA_TransparentForMouseEvents, true);
            continue;
        }
        layer->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        // The mask is set only when it differs.
        if (layer->mask() != region) layer->setMask(region);
    }
}

void StackView::restack() {
    for (int i = 0; i < layout_->count(); ++i) {
        // Raised in index order, so the last layer ends on top.
        if (QWidget* w = layout_->itemAt(i)->widget()) w->raise();
    }
}

bool StackView::event(QEvent* e) {
    // The event still goes on to QWidget; masks are only scheduled.
    if (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest) schedule_masks();
    return QWidget::event(e);
}

bool StackView::eventFilter(QObject*, QEvent* e) {
    switch (e->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::LayoutRequest:
            schedule_masks();
            break;
        default:
            break;
    }
    // Returns false so the watched widgets still get every event.
    return false;
}

// ---- Scrollable

ScrollView::ScrollView(const RenderContext* ctx, QWidget* parent) : QScrollArea(parent), ctx_(ctx) {
    setFocusPolicy(Qt::NoFocus);
    // The content is resized with the viewport.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
        // Queued: the range settles over several steps of a layout pass.
        connect(
            bar, &QScrollBar::rangeChanged, this, [this] { restore_offset(); }, Qt::QueuedConnection);
        // Every change of position is a candidate to remember; remember_offset decides.
        connect(bar, &QScrollBar::valueChanged, this, [this] { remember_offset(); });
        // A user action on a bar drops any offset still being restored, so later range changes no
        // longer pull the view back.
        connect(bar, &QScrollBar::actionTriggered, this, [this] { pending_offset_.reset(); });
    }
}

void ScrollView::remember_offset() {
    // A hidden view is on its way out: its content may shrink, which is no scrolling by the player.
    if (offset_key_.empty() || pending_offset_ || !isVisible()) return;
    // Stored under the view's id in the shared map, so another view with the same id later starts
    // at this offset.
    ctx_->scroll_offsets[offset_key_] = {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void ScrollView::restore_offset() {
    // The pending offset is kept after this, so each later range change restores more of it:
    // wanting y = 800 with a maximum of 300 gives 300, and once the range grows to 1000 the next
    // call sets 800.
    if (!pending_offset_) return;
    const QPoint want = *pending_offset_;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setValue(std::min(want.x(), h->maximum()));
    v->setValue(std::min(want.y(), v->maximum()));
}

void ScrollView::apply(const node::Scrollable& n, const std::string& id) {
    // Only a new id loads a saved offset; an empty id loads none and remembers none.
    if (id != offset_key_) {
        offset_key_ = id;
        pending_offset_.reset();
        if (auto it = ctx_->scroll_offsets.find(id); !id.empty() && it != ctx_->scroll_offsets.end())
            pending_offset_ = it->second;
        // Tried at once as well as on later range changes.
        restore_offset();
    }
    if (first_ || n.props.direction != props_.direction) {
        const auto d = n.props.direction;
        // Each direction's bar is shown when needed unless the view scrolls only the other way.
        setHorizontalScrollBarPolicy(d == ScrollDirection::Vertical ? Qt::ScrollBarAlwaysOff
                                                                    : Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(d == ScrollDirection::Horizontal ? Qt::ScrollBarAlwaysOff
                                                                    : Qt::ScrollBarAsNeeded);
    }
    // Compared before `props_` is overwritten, as sizeHint reads the minimum height.
    const bool resized = n.props.min_height != props_.min_height;
    props_ = n.props;
    if (resized) updateGeometry();
    // The style is asked for the active and the hovered status, and only the hovered scroller
    // colour is taken from the second.
    auto style = [&](Status s) {
        return n.style ? n.style(ctx_->theme, s) : defaults::scrollable(ctx_->theme, s);
    };
    const ScrollableStyle active = style(Status::Active), hovered = style(Status::Hovered);
    const QString sheet =
        QString(
            "QScrollBar { background: %1; border: none; } QScrollBar:vertical { width: %2px; } "
            "QScrollBar:horizontal { height: %2px; } QScrollBar::handle { background: %3; border-radius: "
            "%4px; "
            "min-height: 20px; min-width: 20px; } QScrollBar::handle:hover { background: %5; } "
            "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; } "
            "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
            .arg(css(active.rail))
            .arg(active.width)
            .arg(css(active.scroller))
            .arg(active.width / 2)
            .arg(css(hovered.scroller_hovered));
    // Style sheets are only set when the text changes, since each set restyles the bars.
    if (sheet != sheet_) {
        sheet_ = sheet;
        verticalScrollBar()->setStyleSheet(sheet);
        horizontalScrollBar()->setStyleSheet(sheet);
    }
    first_ = false;
}

QWidget* ScrollView::replace_content(QWidget* w) {
    // The old content is returned to the caller, who then owns it; a null `w` only removes it.
    QWidget* old = takeWidget();
    if (w) {
        setWidget(w);
        w->setAutoFillBackground(false);
        w->show();
    }
    return old;
}

// A sideways scrolling area is as high as its content and its scroll bar, so the bar covers nothing.
int ScrollView::bar_room() const {
    if (props_.direction != ScrollDirection::Horizontal || !widget()) return 0;
    return horizontalScrollBar()->sizeHint().height();
}

QSize ScrollView::sizeHint() const {
    QSize s = QScrollArea::sizeHint();
    if (props_.min_height > 0) {
        // A set minimum height replaces the hint's height.
        s.setHeight(static_cast<int>(std::ceil(props_.min_height)));
    } else if (const int bar = bar_room()) {
        // Example: content 40 high, bar 10, no frame: the hint is 50 high.
        s.setHeight(widget()->sizeHint().height() + bar + 2 * frameWidth());
    }
    return s;
}

QSize ScrollView::minimumSizeHint() const {
    QSize s = QScrollArea::minimumSizeHint();
    if (props_.min_height > 0) {
        // The minimum height never goes below what QScrollArea asks for.
        s.setHeight(std::max(s.height(), static_cast<int>(std::ceil(props_.min_height))));
    } else if (const int bar = bar_room()) {
        s.setHeight(std::max(s.height(), widget()->sizeHint().height() + bar + 2 * frameWidth()));
    }
    return s;
}

void ScrollView::keep_in_view(QWidget* target, const std::string& id) {
    // Re-targeting the same widget under the same id changes nothing and does not scroll again.
    if (target == target_ && id == target_id_) return;
    // The filter moves from the old target to the new one, so only the current target's moves and
    // resizes reveal it.
    if (target_) target_->removeEventFilter(this);
    target_ = target;
    target_id_ = id;
    if (target_) target_->installEventFilter(this);
    reveal();
}

bool ScrollView::eventFilter(QObject* watched, QEvent* e) {
    // QScrollArea's own filter runs first and its result is returned.
    const bool handled = QScrollArea::eventFilter(watched, e);
    const bool moved = e->type() == QEvent::Move || e->type() == QEvent::Resize;
    // The content grows after its rows were placed: the scroll range is right only then.
    if (moved && target_ && (watched == target_ || watched == widget())) reveal();
    return handled;
}

void ScrollView::resizeEvent(QResizeEvent* e) {
    // A resized viewport can hide the target, so it is revealed again.
    QScrollArea::resizeEvent(e);
    reveal();
}

void ScrollView::reveal() {
    // A little of the rows around stays in view too.
    constexpr int kMargin = 12;
    // The target must still be inside the content; it is kept in view with 12 px above and below,
    // none to the sides.
    if (target_ && widget() && widget()->isAncestorOf(target_)) ensureWidgetVisible(target_, 0, kMargin);
}

// ---- Mouse area

MouseAreaView::MouseAreaView(QWidget* parent) : QWidget(parent), box_(bare_box(this)) {
    setFocusPolicy(Qt::NoFocus);
}

void MouseAreaView::apply(const node::MouseArea& n) {
    // The cursor is only set when the interaction changes.
    if (n.props.interaction != n_.props.interaction) set_cursor(this, n.props.interaction);
    n_ = n;
    // Mouse tracking is on only with a move handler, since without it Qt sends moves only while a
    // button is held.
    setMouseTracking(static_cast<bool>(n_.on_move));
}

MouseAreaView* MouseAreaView::under(const QWidget* any, const QPointF& global) {
    const QWidget* win = any->window();
    // The deepest widget under the point in the whole window, then up its parents to the nearest
    // mouse area, itself included; null when none holds the point.
    QWidget* w = win->childAt(win->mapFromGlobal(global.toPoint()));
    while (w) {
        if (auto* a = dynamic_cast<MouseAreaView*>(w)) return a;
        w = w->parentWidget();
    }
    return nullptr;
}

void MouseAreaView::set_hovered(bool on) {
    // Repeated calls with the same state send nothing, so enter and exit always alternate.
    if (hovered_ == on) return;
    hovered_ = on;
    // The handler is copied before the call, so it outlives a replacement of `n_` during it.
    if (auto f = on ? n_.on_enter : n_.on_exit) f();
}

void MouseAreaView::mousePressEvent(QMouseEvent* e) {
    std::function<void()> press, release;
    switch (e->button()) {
        case Qt::LeftButton:
            press = n_.on_press, release = n_.on_release;
            break;
        case Qt::RightButton:
            press = n_.on_right_press, release = n_.on_right_release;
            break;
        case Qt::MiddleButton:
            press = n_.on_middle_press, release = n_.on_middle_release;
            break;
        default:
            break;
    }
    // A button this area has no handlers for goes on to the parent.
    if (!press && !release) return e->ignore();
    e->accept();
    // Qt now sends this area every move and the release until the button is let go; `routed_`
    // records which area counts as hovered during that time.
    routed_ = this;
    set_hovered(true);
    if (press) press();
}

void MouseAreaView::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() == Qt::NoButton) {
        // Without a button held, the move is a plain hover over this area in its own coordinates.
        if (auto f = n_.on_move) f(Point{static_cast<float>(local(e).x()), static_cast<float>(local(e).y())});
        return;
    }
    // This area holds the grab: hover follows the pointer to whichever area lies under it.
    MouseAreaView* target = under(this, e->globalPosition());
    // Hover leaves the area the grab last passed over and enters the new one, so enter and exit
    // still pair up while dragging.
    if (target != routed_) {
        if (routed_) routed_->set_hovered(false);
        if (target) target->set_hovered(true);
        routed_ = target;
    }
    if (target) {
        if (auto f = target->n_.on_move) {
            // The position is given in the target area's own coordinates, not the grabbing one's.
            const QPointF p = target->mapFromGlobal(e->globalPosition());
            f(Point{static_cast<float>(p.x()), static_cast<float>(p.y())});
        }
    }
}

void MouseAreaView::mouseReleaseEvent(QMouseEvent* e) {
    // The release goes to the area under the pointer, not the pressed one: pressing in one area
    // and releasing in another fires the second one's release.
    MouseAreaView* target = under(this, e->globalPosition());
    routed_ = nullptr;
    // Accepted even with no target, so the release does not travel to the parents.
    e->accept();
    if (!target) return;
    std::function<void()> f;
    switch (e->button()) {
        case Qt::LeftButton:
            f = target->n_.on_release;
            break;
        case Qt::RightButton:
            f = target->n_.on_right_release;
            break;
        case Qt::MiddleButton:
            f = target->n_.on_middle_release;
            break;
        default:
            break;
    }
    if (f) f();
}

void MouseAreaView::enterEvent(QEnterEvent*) {
    // Enter and leave go through set_hovered, so a hover already set during a drag is not sent
    // twice.
    set_hovered(true);
}
void MouseAreaView::leaveEvent(QEvent*) {
    set_hovered(false);
}

// ---- Tooltip

TooltipView::TooltipView(QWidget* parent) : QWidget(parent), box_(bare_box(this)) {
    setFocusPolicy(Qt::NoFocus);
}

void TooltipView::apply(const node::Tooltip&, const std::string& tip) {
    // Only a changed tip is set; the first call always sets it.
    if (!first_ && tip == tip_) return;
    tip_ = tip;
    setToolTip(qstr(tip));
    first_ = false;
}

// ---- Rule

RuleView::RuleView(const RenderContext* ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RuleView::apply(const node::Rule& n) {
    RuleStyle s = n.style ? n.style(ctx_->theme) : defaults::rule(ctx_->theme);
    // Style and props changes repaint; only props changes resize, since the hint depends on props
    // alone.
    if (first_ || !(s == style_) || !(n.props == props_)) update();
    if (n.props != props_) updateGeometry();
    style_ = s;
    props_ = n.props;
    first_ = false;
}

QSize RuleView::sizeHint() const {
    const int space = static_cast<int>(std::ceil(props_.space));
    // Only the thickness along the cross axis is asked for; the other axis is left to the layout.
    return props_.horizontal ? QSize(0, space) : QSize(space, 0);
}

void RuleView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const qreal w = style_.width;
    // The line is centered across the rule's thickness.
    const QRectF line = props_.horizontal ? QRectF(0, (height() - w) / 2, width(), w)
                                          : QRectF((width() - w) / 2, 0, w, height());
    p.fillRect(line, to_qcolor(style_.color));
}

// ---- Svg and image

namespace {

QRectF fit_rect(QSizeF natural, const QRectF& box, ContentFit fit) {
    // An unknown natural size or Fill stretches the picture to the box.
    if (natural.isEmpty() || fit == ContentFit::Fill) return box;
    qreal scale = 1;
    // Contain fits the whole picture; ScaleDown does the same but never enlarges; Cover fills the
    // box and may overflow it; other fits keep scale 1.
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
    // The result is centered in the box: natural 200x100 in a 100x100 box gives 100x50 at y 25
    // under Contain, and 200x100 at x -50 under Cover.
    return QRectF(box.left() + (box.width() - s.width()) / 2, box.top() + (box.height() - s.height()) / 2,
                  s.width(), s.height());
}

}  // namespace

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PictureView::apply(const node::Svg& n) {
    // The same svg again changes nothing.
    if (!first_ && is_svg_ && n.props == svg_) return;
    // Only a switch of kind or of handle can change the natural size; other changes just repaint.
    const bool geometry = first_ || !is_svg_ || !(n.props.handle == svg_.handle);
    svg_ = n.props;
    is_svg_ = true;
    first_ = false;
    if (geometry) updateGeometry();
    update();
}

void PictureView::apply(const node::Image& n) {
    // The same image again changes nothing.
    if (!first_ && !is_svg_ && n.props == image_) return;
    const bool geometry = first_ || is_svg_ || !(n.props.handle == image_.handle);
    image_ = n.props;
    is_svg_ = false;
    first_ = false;
    if (geometry) updateGeometry();
    update();
}

QSizeF PictureView::natural() const {
    // The natural size comes from the image cache, for the handle of whichever kind was applied
    // last.
    if (is_svg_) return ImageCache::instance().svg_size(svg_.handle);
    return ImageCache::instance().image(image_.handle).size();
}

QSize PictureView::sizeHint() const {
    return natural().toSize();
}

bool PictureView::hasHeightForWidth() const {
    const Length w = is_svg_ ? svg_.width : image_.width, h = is_svg_ ? svg_.height : image_.height;
    // Only a shrinking height with a set width follows the picture's aspect, and only once its
    // size is known.
    return h.kind == Length::Kind::Shrink && w.kind != Length::Kind::Shrink && !natural().isEmpty();
}

int PictureView::heightForWidth(int width) const {
    const QSizeF n = natural();
    if (n.isEmpty()) return 0;
    // Height keeps the aspect for the width the widget can take: 300 wide for a natural 200x100
    // gives 150.
    return static_cast<int>(std::lround(offered_width(this, width) * n.height() / n.width()));
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target = fit_rect(natural(), rect(), is_svg_ ? svg_.fit : image_.fit);
    if (target.isEmpty()) return;
    if (is_svg_) {
        // Rasterized at device pixels so it stays sharp on high-DPI screens: a 50x50 target at
        // ratio 2 asks for 100x100.
        const qreal dpr = devicePixelRatioF();
        const QSize px(static_cast<int>(std::lround(target.width() * dpr)),
                       static_cast<int>(std::lround(target.height() * dpr)));
        QImage img = ImageCache::instance().svg(svg_.handle, px, svg_.color);
        if (img.isNull()) return;
        // The image cache tints the svg with the props colour; opacity applies on top.
        p.setOpacity(svg_.opacity);
        p.drawImage(target, img);
    } else {
        QImage img = ImageCache::instance().image(image_.handle);
        if (img.isNull()) return;
        p.setOpacity(image_.opacity);
        p.drawImage(target, img);
    }
}

// ---- Canvas

CanvasView::CanvasView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void CanvasView::apply(const node::Canvas& n) {
    const bool interactive = static_cast<bool>(n.on_event);
    if (n.props.interaction != n_.props.interaction) set_cursor(this, n.props.interaction);
    n_ = n;
    // State is kept across applies and recreated only when the state type changes or none exists
    // yet.
    if (state_type_ != n_.state_type || !state_.has_value()) {
        state_ = n_.make_state ? n_.make_state() : std::any();
        state_type_ = n_.state_type;
    }
    // A canvas without an event handler lets the mouse through and gets no moves.
    setAttribute(Qt::WA_TransparentForMouseEvents, !interactive);
    setMouseTracking(interactive);
    redraw();
}

void CanvasView::redraw() {
    // The frame starts at the widget's size and is drawn into only when the canvas is at least
    // 1x1.
    Frame f(Size{static_cast<float>(width()), static_cast<float>(height())});
    if (n_.draw && width() >= 1 && height() >= 1) n_.draw(state_, f);
    // The same frame as before needs no repaint.
    if (f == frame_) return;
    frame_ = std::move(f);
    update();
}

void CanvasView::resizeEvent(QResizeEvent*) {
    redraw();
}

void CanvasView::paintEvent(QPaintEvent*) {
    // Counts each paint of the canvas.
    ++paints_;
    QPainter p(this);
    paint_frame(p, frame_);
}

void CanvasView::send(CanvasEvent::Kind kind, const QMouseEvent* e) {
    if (!n_.on_event) return;
    CanvasEvent ev;
    ev.kind = kind;
    Qt::MouseButtons buttons =
        e ? (kind == CanvasEvent::Kind::Moved ? e->buttons() : e->button()) : Qt::NoButton;
    // Right beats middle beats left, and left is also what enter, leave and moves without a button
    // report.
    ev.button = buttons & Qt::RightButton    ? MouseButton::Right
                : buttons & Qt::MiddleButton ? MouseButton::Middle
                                             : MouseButton::Left;
    // Enter and leave carry no mouse event, so the cursor's current place is mapped in instead.
    const QPointF pos = e ? e->position() : QPointF(mapFromGlobal(QCursor::pos()));
    const QPointF in_window = mapTo(window(), pos);
    ev.position = {static_cast<float>(pos.x()), static_cast<float>(pos.y())};
    ev.window_position = {static_cast<float>(in_window.x()), static_cast<float>(in_window.y())};
    ev.size = {static_cast<float>(width()), static_cast<float>(height())};
    // The handler is copied so it outlives a replacement of `n_` during the call.
    auto f = n_.on_event;
    f(state_, ev);
    // The handler may have changed the state, so the frame is redrawn.
    redraw();
}

void CanvasView::mousePressEvent(QMouseEvent* e) {
    send(CanvasEvent::Kind::Pressed, e);
}
void CanvasView::mouseMoveEvent(QMouseEvent* e) {
    send(CanvasEvent::Kind::Moved, e);
}
void CanvasView::mouseReleaseEvent(QMouseEvent* e) {
    send(CanvasEvent::Kind::Released, e);
}
void CanvasView::enterEvent(QEnterEvent*) {
    send(CanvasEvent::Kind::Entered, nullptr);
}
void CanvasView::leaveEvent(QEvent*) {
    send(CanvasEvent::Kind::Left, nullptr);
}

// ---- Virtual list

VirtualListView::VirtualListView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

void VirtualListView::set_rows(std::size_t count, float row_height, float spacing) {
    // Unchanged rows skip recomputing the range.
    if (count == count_ && row_height == row_height_ && spacing == spacing_) return;
    count_ = count;
    // A row is at least 1 px high and spacing is never negative.
    row_height_ = std::max(row_height, 1.0f);
    spacing_ = std::max(spacing, 0.0f);
    update_range();
}

std::pair<std::size_t, std::size_t> VirtualListView::rows_in_view() const {
    if (count_ == 0) return {0, 0};
    const double top = verticalScrollBar()->value();
    const double bottom = top + viewport()->height();
    // Rows overlapping the viewport, as a half-open range: pitch 30, top 45, viewport 100 gives
    // first 1 and last ceil(145 / 30) = 5, so rows 1 to 4.
    const auto first = static_cast<std::size_t>(std::max(0.0, std::floor(top / pitch())));
    const auto last = static_cast<std::size_t>(std::max(0.0, std::ceil(bottom / pitch())));
    // At least one row once there are any, and both ends are clamped to the count.
    return {std::min(first, count_), std::min(std::max(last, first + 1), count_)};
}

void VirtualListView::place(QWidget* row_widget, std::size_t row) const {
    // Rows are placed by index minus the scroll position, full viewport width; geometry is set
    // only when it changes.
    const int y =
        static_cast<int>(std::lround(static_cast<double>(row) * pitch())) - verticalScrollBar()->value();
    const QRect r(0, y, viewport()->width(), static_cast<int>(std::lround(row_height_)));
    if (row_widget->geometry() != r) row_widget->setGeometry(r);
}

void VirtualListView::update_range() {
    // No gap follows the last row, so one spacing is taken off.
    const double total = count_ == 0 ? 0 : static_cast<double>(count_) * pitch() - spacing_;
    const int viewport_height = viewport()->height();
    // The scroll range is the total height minus the viewport, never below 0; a page is one
    // viewport, a single step one row pitch.
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(total)) - viewport_height));
    verticalScrollBar()->setPageStep(viewport_height);
    verticalScrollBar()->setSingleStep(static_cast<int>(std::lround(pitch())));
}

void VirtualListView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // The range depends on the viewport's height, and the callback can then place rows for the new
    // size.
    update_range();
    if (on_rows_changed) on_rows_changed();
}

void VirtualListView::scrollContentsBy(int, int) {
    // Nothing is moved here; the callback is told to place the rows for the new scroll value.
    if (on_rows_changed) on_rows_changed();
}

}  // namespace velmora::ui::qt
