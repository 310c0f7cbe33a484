/*
 * The layout widgets the renderer nests: styled padded containers, rows and columns, tooltips, and
 * a stack whose layers lie over each other. StackLayout puts each layer at the top-left corner and
 * fills it along the chosen axes. StackView lets the pointer pass through upper layers where they
 * show nothing solid. A resize, move, show, hide or layout request on a layer or on a watched
 * widget inside it schedules one queued update_masks. That call masks each upper layer to the
 * union of its solid widgets' rectangles.
 */
#include "ui/qt/container_views.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "ui/qt/convert.h"
#include "ui/qt/pointer_views.h"

namespace velmora::ui::qt {

ContainerView::ContainerView(const RenderContext* ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), box_(bare_box(this)) {
    setFocusPolicy(Qt::NoFocus);
}

void ContainerView::apply(const node::Container& n) {
    if (first_ || n.props.padding != props_.padding) set_margins(box_, n.props.padding);
    props_ = n.props;
    // Without a style function the transparent default is used; the shadow is set again only when
    // it differs.
    ContainerStyle s = n.style ? n.style(ctx_->theme) : defaults::container_transparent(ctx_->theme);
    if (first_ || !(s == style_)) {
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

BoxView::BoxView(bool horizontal, QWidget* parent)
    : QWidget(parent),
      box_(new BoundedBoxLayout(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this)) {
    setFocusPolicy(Qt::NoFocus);
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(0);
}

void BoxView::apply(const BoxProps& props) {
    // Spacing is rounded to whole pixels, so 7.5 becomes 8.
    if (first_ || props.spacing != props_.spacing)
        box_->setSpacing(static_cast<int>(std::lround(props.spacing)));
    if (first_ || props.padding != props_.padding) set_margins(box_, props.padding);
    props_ = props;
    first_ = false;
}

void BoxView::set_trailing_stretch(bool on) {
    // Turning it on twice would add a second stretch. Turning it off removes the last layout item,
    // so the stretch must still be last.
    if (on == stretch_) return;
    if (on) {
        box_->addStretch(1);
    } else {
        delete box_->takeAt(box_->count() - 1);
    }
    stretch_ = on;
}

StackLayout::~StackLayout() {
    // The layout owns its QLayoutItem wrappers; deleting a QWidgetItem leaves its widget to the
    // widget's parent.
    for (auto& i : items_) delete i.item;
}

void StackLayout::insert(int index, QWidget* w, bool fill_x, bool fill_y) {
    // The widget becomes a child of the layout's widget. The index is clamped, so −1 inserts first
    // and anything past the end appends.
    addChildWidget(w);
    index = std::clamp(index, 0, count());
    items_.insert(items_.begin() + index, Item{new QWidgetItem(w), fill_x, fill_y});
    invalidate();
}

void StackLayout::set_fill(int index, bool fill_x, bool fill_y) {
    // at() throws on an index out of range.
    auto& i = items_.at(static_cast<std::size_t>(index));
    if (i.fill_x == fill_x && i.fill_y == fill_y) return;
    i.fill_x = fill_x;
    i.fill_y = fill_y;
    invalidate();
}

void StackLayout::addItem(QLayoutItem* item) {
    // Items added through the generic QLayout API fill both axes.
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
    for (const auto& i : items_) s = s.expandedTo(i.item->sizeHint());
    return s;
}

QSize StackLayout::minimumSize() const {
    QSize s(0, 0);
    for (const auto& i : items_) s = s.expandedTo(i.item->minimumSize());
    return s;
}

QSize StackLayout::item_size(const Item& i, QSize size) {
    // The hint is cut to the stack's size, and a filling axis takes the whole size. A stack of
    // 300×200 with a 500×50 hint and fill_x only gives 300×50. A height-for-width item is capped
    // at the stack's height.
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
        // A filling layer adds only its minimum height, since it stretches to whatever the stack
        // gets.
        h = std::max(h, i.fill_y ? i.item->minimumSize().height()
                                 : item_size(i, QSize(width, QWIDGETSIZE_MAX)).height());
    }
    return h;
}

void StackLayout::setGeometry(const QRect& r) {
    QLayout::setGeometry(r);
    // Every layer starts at the stack's top-left corner.
    for (const auto& i : items_) i.item->setGeometry(QRect(r.topLeft(), item_size(i, r.size())));
}

Qt::Orientations StackLayout::expandingDirections() const {
    Qt::Orientations o;
    // The stack expands in any direction in which some layer expands.
    for (const auto& i : items_) o |= i.item->expandingDirections();
    return o;
}

StackView::StackView(QWidget* parent) : QWidget(parent), layout_(new StackLayout(this)) {
    setFocusPolicy(Qt::NoFocus);
}

bool is_solid(const QWidget* w) {
    // Containers are solid only when they paint a background or border, and pure layout widgets
    // never are. A canvas is solid unless it is already transparent for the mouse; every other
    // widget is solid.
    if (auto c = dynamic_cast<const ContainerView*>(w)) return c->solid();
    if (dynamic_cast<const BoxView*>(w) || dynamic_cast<const StackView*>(w) ||
        dynamic_cast<const SpaceView*>(w) || dynamic_cast<const TooltipView*>(w)) {
        return false;
    }
    if (dynamic_cast<const CanvasView*>(w)) return !w->testAttribute(Qt::WA_TransparentForMouseEvents);
    return true;
}

namespace {

void collect_solid(QWidget* root, QWidget* w, QRegion& region, QObject* filter) {
    for (QObject* o : w->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        // Windows and hidden widgets are skipped. Each visited child gets the filter, so its later
        // changes reschedule the masks.
        if (!c || c->isWindow() || c->isHidden()) continue;
        c->installEventFilter(filter);
        if (is_solid(c)) {
            QRect r(c->mapTo(root, QPoint(0, 0)), c->size());
            // A widget with a graphics effect gets 24 px more on each side, so the area around it
            // also takes the pointer.
            if (c->graphicsEffect()) r = r.marginsAdded(QMargins(24, 24, 24, 24));
            region += r;
        } else {
            collect_solid(root, c, region, filter);
        }
    }
}

}  // namespace

void StackView::schedule_masks() {
    // Many events in one pass lead to a single update_masks, run after control returns to the
    // event loop.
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
        // The bottom layer and solid layers take the pointer everywhere, so any earlier mask or
        // pass-through is undone.
        if (i == 0 || is_solid(layer)) {
            layer->setAttribute(Qt::WA_TransparentForMouseEvents, false);
            if (!layer->mask().isEmpty()) layer->clearMask();
            continue;
        }
        QRegion region;
        collect_solid(layer, layer, region, this);
        // A layer with nothing solid lets the pointer through entirely.
        if (region.isEmpty()) {
            layer->setAttribute(Qt::WA_TransparentForMouseEvents, true);
            continue;
        }
        layer->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        // The mask is set only when the region differs from the current one.
        if (layer->mask() != region) layer->setMask(region);
    }
}

void StackView::restack() {
    for (int i = 0; i < layout_->count(); ++i) {
        // Raising in index order leaves the last layer on top.
        if (QWidget* w = layout_->itemAt(i)->widget()) w->raise();
    }
}

bool StackView::event(QEvent* e) {
    // The stack's own resizes and layout requests refresh the masks too.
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
    // Returning false lets the watched widget still receive every event.
    return false;
}

TooltipView::TooltipView(QWidget* parent) : QWidget(parent), box_(bare_box(this)) {
    setFocusPolicy(Qt::NoFocus);
}

void TooltipView::apply(const node::Tooltip&, const std::string& tip) {
    // After the first apply, an unchanged tip is skipped.
    if (!first_ && tip == tip_) return;
    tip_ = tip;
    setToolTip(qstr(tip));
    first_ = false;
}

}  // namespace velmora::ui::qt
