/*
 * Keeps a tree of Mounted records that mirrors the last rendered Node tree, each owning one
 * widget, and on every render brings it in line with the new tree: a node of the same kind updates
 * its widget in place, one of another kind gets a new widget. Children are reconciled by
 * patch_list, which walks positions when ids line up and otherwise matches by id, with children
 * lacking an id matched in order; each parent kind supplies its own insert, remove and place steps
 * for its layout. Size policies and bounds are touched only when they changed. Virtual lists mount
 * only the rows in view and sync again whenever their view reports a change of rows.
 */
#include "ui/qt/renderer.h"

#include <QBoxLayout>
#include <QPalette>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ui/qt/button_view.h"
#include "ui/qt/check_views.h"
#include "ui/qt/container_views.h"
#include "ui/qt/convert.h"
#include "ui/qt/display_views.h"
#include "ui/qt/pick_list_view.h"
#include "ui/qt/pointer_views.h"
#include "ui/qt/scroll_views.h"
#include "ui/qt/text_input_view.h"
#include "ui/qt/text_view.h"
#include "ui/qt/widget_support.h"

namespace velmora::ui::qt {

namespace {

// One widget in the mirrored tree together with what was last set on it, so later renders can
// compare instead of setting Qt state again.
struct Mounted {
    Kind kind;
    QWidget* widget = nullptr;
    std::string id;
    // How it sits in its parent and what sizes it was given, to touch Qt only on a change.
    int stretch = -1;
    Qt::Alignment align;
    bool fill_x = false, fill_y = false;
    std::optional<Length> width, height;
    std::optional<float> max_width, max_height;
    bool clip = false;
    std::vector<std::unique_ptr<Mounted>> children;
    // A virtual list's rows: children[i] shows row first_row + i.
    std::optional<node::VirtualList> list;
    std::size_t first_row = 0;
};

// Fixed lengths get a fixed policy, both fill kinds expand, and every other kind prefers its size
// hint.
QSizePolicy::Policy policy(Length l) {
    switch (l.kind) {
        case Length::Kind::Fixed:
            return QSizePolicy::Fixed;
        case Length::Kind::Fill:
        case Length::Kind::FillPortion:
            return QSizePolicy::Expanding;
        default:
            return QSizePolicy::Preferred;
    }
}

// Anything but Center or End maps to the left edge, and in vertical to the top.
Qt::Alignment horizontal(Align a) {
    return a == Align::Center ? Qt::AlignHCenter : a == Align::End ? Qt::AlignRight : Qt::AlignLeft;
}
Qt::Alignment vertical(Align a) {
    return a == Align::Center ? Qt::AlignVCenter : a == Align::End ? Qt::AlignBottom : Qt::AlignTop;
}

// Only the four single-child kinds have a box; patch_single is called only for those, so the null
// return is never used there.
QBoxLayout* single_box(const Mounted& m) {
    switch (m.kind) {
        case Kind::Container:
            return static_cast<ContainerView*>(m.widget)->box();
        case Kind::Button:
            return static_cast<ButtonView*>(m.widget)->box();
        case Kind::MouseArea:
            return static_cast<MouseAreaView*>(m.widget)->box();
        case Kind::Tooltip:
            return static_cast<TooltipView*>(m.widget)->box();
        default:
            return nullptr;
    }
}

}  // namespace

struct Renderer::Impl {
    QWidget* host;
    QBoxLayout* host_box;
    RenderContext ctx;
    bool themed = false;
    std::unique_ptr<Mounted> root;
    // Counts every widget create makes, including replacements and virtual-list rows.
    std::size_t created = 0;

    explicit Impl(QWidget* h) : host(h), host_box(new QVBoxLayout(h)) {
        host_box->setContentsMargins(0, 0, 0, 0);
        host_box->setSpacing(0);
        // With no constraint the layout does not force the root's minimum or maximum size onto the
        // host window.
        host_box->setSizeConstraint(QLayout::SetNoConstraint);
    }

    QWidget* create(Kind k, QWidget* parent) {
        ++created;
        const RenderContext* c = &ctx;
        switch (k) {
            case Kind::Text:
                return new TextView(c, parent);
            case Kind::Button:
                return new ButtonView(c, parent);
            case Kind::TextInput:
                return new TextInputView(c, parent);
            case Kind::PickList:
                return new PickListView(c, parent);
            case Kind::Checkbox:
                return new CheckView(CheckView::Mode::Checkbox, c, parent);
            case Kind::Toggler:
                return new CheckView(CheckView::Mode::Toggler, c, parent);
            case Kind::Radio:
                return new CheckView(CheckView::Mode::Radio, c, parent);
            case Kind::Slider:
                return new SliderView(c, parent);
            case Kind::ProgressBar:
                return new ProgressView(c, parent);
            case Kind::Container:
                return new ContainerView(c, parent);
            case Kind::Row:
                return new BoxView(true, parent);
            case Kind::Column:
                return new BoxView(false, parent);
            case Kind::Stack:
                return new StackView(parent);
            case Kind::Scrollable:
                return new ScrollView(c, parent);
            case Kind::MouseArea:
                return new MouseAreaView(parent);
            case Kind::Space:
                return new SpaceView(parent);
            case Kind::Rule:
                return new RuleView(c, parent);
            case Kind::Tooltip:
                return new TooltipView(parent);
            case Kind::Svg:
            case Kind::Image:
                return new PictureView(parent);
            case Kind::Canvas:
                return new CanvasView(parent);
            case Kind::VirtualList:
                return new VirtualListView(parent);
        }
        // Reached only for a Kind value outside the listed cases; an empty SpaceView is made so a
        // widget always exists.
        return new SpaceView(parent);
    }

    std::unique_ptr<Mounted> mount(const Node& n, QWidget* parent) {
        auto m = std::make_unique<Mounted>();
        m->kind = n.kind();
        m->widget = create(m->kind, parent);
        if (m->kind == Kind::VirtualList) {
            // The callback holds a raw pointer to the Mounted record; destroy clears it first,
            // since deleteLater keeps the widget alive past the record's end.
            static_cast<VirtualListView*>(m->widget)->on_rows_changed = [this, list = m.get()] {
                sync_list(*list);
            };
        }
        // Props first, then children, then lengths; the node's id is stored last.
        update(*m, n);
        return m;
    }

    static void destroy(std::unique_ptr<Mounted> m) {
        if (m->kind == Kind::VirtualList) static_cast<VirtualListView*>(m->widget)->on_rows_changed = {};
        // Hidden at once because deleteLater only frees the widget once control returns to the
        // event loop.
        m->widget->hide();
        m->widget->deleteLater();
    }

    void update(Mounted& m, const Node& n) {
        apply(m, n);
        patch_children(m, n);
        apply_lengths(m, n);
        // Set after the children are patched, so the next render's in_place and match_children
        // compare against this render's ids.
        m.id = n.id;
    }

    void apply(Mounted& m, const Node& n) {
        QWidget* w = m.widget;
        visit_widget(
            [&](const auto& x) {
                using X = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<X, node::Text>) {
                    static_cast<TextView*>(w)->apply(x.props);
                } else if constexpr (std::is_same_v<X, node::Button>) {
                    static_cast<ButtonView*>(w)->apply(x);
                } else if constexpr (std::is_same_v<X, node::TextInput>) {
                    static_cast<TextInputView*>(w)->apply(x);
                } else if constexpr (std::is_same_v<X, node::PickList>) {
                    static_cast<PickListView*>(w)->apply(x);
                } else if constexpr (std::is_same_v<X, node::Checkbox> || std::is_same_v<X, node::Toggler>) {
                    std::function<void()> click;
                    // The new value is captured at apply time as the opposite of the rendered
                    // state; a checked box asks for false when clicked.
                    if (x.on_toggle) click = [f = x.on_toggle, v = !x.props.checked] { f(v); };
                    static_cast<CheckView*>(w)->apply(x.props, x.style, std::move(click));
                } else if constexpr (std::is_same_v<X, node::Radio>) {
                    static_cast<CheckView*>(w)->apply(x.props, x.style, x.on_select);
                } else if constexpr (std::is_same_v<X, node::Slider>) {
                    static_cast<SliderView*>(w)->apply(x);
                } else if constexpr (std::is_same_v<X, node::ProgressBar>) {
                    static_cast<ProgressView*>(w)->apply(x);
                } else if constexpr (std::is_same_v<X, node::Container>) {
                    static_cast<ContainerView*>(w)->apply(x);
                } else if constexpr (std::is_same_v<X, node::Row> || std::is_same_v<X, node::Column>) {
                    static_cast<BoxView*>(w)->apply(x.props);
                } else if constexpr (std::is_same_v<X, node::Scrollable>) {
                    static_cast<ScrollView*>(w)->apply(x, n.id);
                } else if constexpr (std::is_same_v<X, node::MouseArea>) {
                    static_cast<MouseAreaView*>(w)->apply(x);
                } else if constexpr (std::is_same_v<X, node::Rule>) {
                    static_cast<RuleView*>(w)->apply(x);
                } else if constexpr (std::is_same_v<X, node::Tooltip>) {
                    // The first child is the content mounted by patch_single, which takes at most
                    // one child; the second child is never mounted and only its text becomes the
                    // tooltip.
                    static_cast<TooltipView*>(w)->apply(
                        x, n.children.size() > 1 ? text_content(n.children[1]) : "");
                } else if constexpr (std::is_same_v<X, node::Svg> || std::is_same_v<X, node::Image>) {
                    static_cast<PictureView*>(w)->apply(x);
                } else if constexpr (std::is_same_v<X, node::Canvas>) {
                    static_cast<CanvasView*>(w)->apply(x);
                } else if constexpr (std::is_same_v<X, node::VirtualList>) {
                    static_cast<VirtualListView*>(w)->set_min_height(x.props.min_height);
                    // Only the node is kept here; sync_list, reached from patch_children, mounts
                    // the visible rows from it.
                    m.list = x;
                }
            },
            n.widget);
    }

    static void apply_lengths(Mounted& m, const Node& n) {
        std::optional<float> max_w, max_h;
        bool clip = false;
        // Containers carry both maximums and clip, rows and columns only a maximum width, and
        // every other kind no bounds.
        if (auto c = std::get_if<node::Container>(&n.widget)) {
            max_w = c->props.max_width;
            max_h = c->props.max_height;
            clip = c->props.clip;
        } else if (auto r = std::get_if<node::Row>(&n.widget)) {
            max_w = r->props.max_width;
        } else if (auto col = std::get_if<node::Column>(&n.widget)) {
            max_w = col->props.max_width;
        }
        const Length w = n.layout_width, h = n.layout_height;
        // When all five inputs match the last call nothing is touched; the first call always
        // passes because width starts unset.
        if (m.width == w && m.height == h && m.max_width == max_w && m.max_height == max_h && m.clip == clip)
            return;
        QWidget* widget = m.widget;
        QSizePolicy p = widget->sizePolicy();
        // A clipping container asks no room for its content: it takes what is left and cuts the rest.
        const auto along = [clip](Length l) {
            // A clipping container with a fixed length still keeps a fixed policy.
            return clip && l.kind != Length::Kind::Fixed ? QSizePolicy::Ignored : policy(l);
        };
        p.setHorizontalPolicy(along(w));
        p.setVerticalPolicy(along(h));
        widget->setSizePolicy(p);
        // A missing maximum means unbounded; a set one is truncated, so 120.9 becomes 120, while
        // fixed sizes below round, so 120.5 becomes 121.
        auto bound = [](std::optional<float> v) { return v ? static_cast<int>(*v) : QWIDGETSIZE_MAX; };
        if (w.kind == Length::Kind::Fixed) {
            widget->setFixedWidth(static_cast<int>(std::lround(w.value)));
        } else {
            // Resetting the minimum to 0 also undoes an earlier setFixedWidth, which had pinned
            // both minimum and maximum.
            widget->setMinimumWidth(0);
            widget->setMaximumWidth(bound(max_w));
        }
        if (h.kind == Length::Kind::Fixed) {
            widget->setFixedHeight(static_cast<int>(std::lround(h.value)));
        } else {
            widget->setMinimumHeight(0);
            widget->setMaximumHeight(bound(max_h));
        }
        m.width = w;
        m.height = h;
        m.max_width = max_w;
        m.max_height = max_h;
        m.clip = clip;
    }

    // Brings the first `count` children of `m` in line with `kids`, through the parent's own way
    // of holding children. A child with an id keeps its widget wherever it moves among its
    // siblings; the others are matched in order among the children without an id. A match of
    // another kind is replaced.
    template <class Insert, class Remove, class Place>
    bool patch_list(Mounted& m, const std::vector<Node>& kids, std::size_t count, Insert insert,
                    Remove remove, Place place) {
        // For example old ids [a, b] with kids [a, b, c] stay in place, while kids [b, a] go
        // through keyed matching.
        if (in_place(m.children, kids, count)) return patch_in_place(m, kids, count, insert, remove, place);
        return patch_keyed(m, kids, count, insert, remove, place);
    }

    // True when the ids of the old children and the kids agree position by position, so nothing moves.
    static bool in_place(const std::vector<std::unique_ptr<Mounted>>& old, const std::vector<Node>& kids,
                         std::size_t count) {
        // Only the shared prefix is compared, so children added or removed at the end still patch
        // in place.
        const std::size_t common = std::min(old.size(), count);
        for (std::size_t i = 0; i < common; ++i) {
            if (old[i]->id != kids[i].id) return false;
        }
        return true;
    }

    template <class Insert, class Remove, class Place>
    bool patch_in_place(Mounted& m, const std::vector<Node>& kids, std::size_t count, Insert insert,
                        Remove remove, Place place) {
        // True only when a widget was inserted or removed; updates and re-placements alone leave
        // it false.
        bool structure = false;
        for (std::size_t i = 0; i < count; ++i) {
            const Node& kid = kids[i];
            if (i < m.children.size()) {
                auto& c = m.children[i];
                if (c->kind == kid.kind()) {
                    update(*c, kid);
                    place(static_cast<int>(i), *c, kid);
                    continue;
                }
                // The replacement is mounted before the old child is removed, then inserted at the
                // same index.
                auto fresh = mount(kid, m.widget);
                remove(*c);
                destroy(std::move(c));
                c = std::move(fresh);
                insert(static_cast<int>(i), *c, kid);
            } else {
                auto fresh = mount(kid, m.widget);
                insert(static_cast<int>(i), *fresh, kid);
                m.children.push_back(std::move(fresh));
            }
            structure = true;
        }
        // Old children past count are removed from the back, one at a time.
        while (m.children.size() > count) {
            remove(*m.children.back());
            destroy(std::move(m.children.back()));
            m.children.pop_back();
            structure = true;
        }
        return structure;
    }

    template <class Insert, class Remove, class Place>
    bool patch_keyed(Mounted& m, const std::vector<Node>& kids, std::size_t count, Insert insert,
                     Remove remove, Place place) {
        const std::vector<std::size_t> match = match_children(m.children, kids, count);
        std::vector<std::unique_ptr<Mounted>> next(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Taken children leave null entries in m.children, so the loop below sees only those
            // not taken.
            if (match[i] != kUnmatched) next[i] = std::move(m.children[match[i]]);
        }
        // What is left of the old children goes first, so that the layout holds only kept ones.
        for (auto& c : m.children) {
            if (!c) continue;
            remove(*c);
            destroy(std::move(c));
        }
        // The kept children in their old order, as the layout holds them now.
        std::vector<Mounted*> held(m.children.size(), nullptr);
        for (std::size_t i = 0; i < count; ++i) {
            if (next[i]) held[match[i]] = next[i].get();
        }
        std::erase(held, nullptr);
        for (std::size_t i = 0; i < count; ++i) {
            const Node& kid = kids[i];
            const auto at = static_cast<std::ptrdiff_t>(i);
            if (!next[i]) {
                next[i] = mount(kid, m.widget);
                insert(static_cast<int>(i), *next[i], kid);
                // Keeps held matching the layout after each insert.
                held.insert(held.begin() + at, next[i].get());
                continue;
            }
            update(*next[i], kid);
            if (held[i] == next[i].get()) {
                place(static_cast<int>(i), *next[i], kid);
                continue;
            }
            // Searching from i suffices because positions before i are already final.
            held.erase(std::find(held.begin() + at, held.end(), next[i].get()));
            remove(*next[i]);
            insert(static_cast<int>(i), *next[i], kid);
            held.insert(held.begin() + at, next[i].get());
        }
        m.children = std::move(next);
        // Keyed patching always reports a change in structure, even when nothing moved.
        return true;
    }

    static constexpr std::size_t kUnmatched = static_cast<std::size_t>(-1);

    // For each of the first `count` kids, the index of the old child it takes over, or kUnmatched.
    static std::vector<std::size_t> match_children(const std::vector<std::unique_ptr<Mounted>>& old,
                                                   const std::vector<Node>& kids, std::size_t count) {
        std::vector<std::size_t> match(count, kUnmatched);
        std::unordered_map<std::string_view, std::size_t> by_id;
        std::vector<std::size_t> unkeyed;
        for (std::size_t j = 0; j < old.size(); ++j) {
            // Old children with no id, or with an id already taken by an earlier sibling, join the
            // pool matched in order.
            if (old[j]->id.empty() || !by_id.emplace(old[j]->id, j).second) unkeyed.push_back(j);
        }
        std::size_t next_unkeyed = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const Node& kid = kids[i];
            std::size_t j = kUnmatched;
            if (kid.id.empty()) {
                // Kids without an id take the pooled old children in order; once the pool is used
                // up they get fresh widgets.
                if (next_unkeyed < unkeyed.size()) j = unkeyed[next_unkeyed++];
            } else if (auto it = by_id.find(kid.id); it != by_id.end()) {
                j = it->second;
                by_id.erase(it);  // a second kid with the same id gets a widget of its own
            }
            // A found child of another kind is left unmatched, so it is destroyed and the kid gets
            // a fresh mount.
            if (j != kUnmatched && old[j]->kind == kid.kind()) match[i] = j;
        }
        return match;
    }

    static void place_in_box(QBoxLayout* box, int i, Mounted& c, int stretch, Qt::Alignment align) {
        if (c.stretch != stretch) {
            // i is the child's position in the box, and the cached value skips the call when the
            // stretch is unchanged.
            box->setStretch(i, stretch);
            c.stretch = stretch;
        }
        if (c.align != align) {
            box->setAlignment(c.widget, align);
            c.align = align;
        }
    }

    void patch_children(Mounted& m, const Node& n) {
        switch (m.kind) {
            case Kind::Row:
            case Kind::Column:
                patch_box(m, n);
                break;
            case Kind::Container:
            case Kind::Button:
            case Kind::MouseArea:
            case Kind::Tooltip:
                patch_single(m, n);
                break;
            case Kind::Stack:
                patch_stack(m, n);
                break;
            case Kind::Scrollable:
                patch_scroll(m, n);
                break;
            case Kind::VirtualList:
                sync_list(m);
                break;
            default:
                break;
        }
    }

    void patch_box(Mounted& m, const Node& n) {
        auto* view = static_cast<BoxView*>(m.widget);
        QBoxLayout* box = view->box();
        const bool row = m.kind == Kind::Row;
        // A row's align places kids vertically, a column's horizontally.
        const Align align =
            row ? std::get<node::Row>(n.widget).props.align : std::get<node::Column>(n.widget).props.align;
        auto slot = [&](const Node& kid) {
            const Length main = row ? kid.layout_width : kid.layout_height;
            const Length cross = row ? kid.layout_height : kid.layout_width;
            Qt::Alignment a;
            // A child that fills across gets no alignment so it can stretch over the whole cross
            // axis.
            if (!cross.is_fill()) a = row ? vertical(align) : horizontal(align);
            return std::pair{main.fill_factor(), a};
        };
        bool fills = false;
        // True when any child has a positive fill factor along the main axis.
        for (const auto& kid : n.children) fills = fills || slot(kid).first > 0;
        patch_list(
            m, n.children, n.children.size(),
            [&](int i, Mounted& c, const Node& kid) {
                auto [stretch, a] = slot(kid);
                box->insertWidget(i, c.widget, stretch, a);
                c.stretch = stretch;
                c.align = a;
            },
            [&](Mounted& c) { box->removeWidget(c.widget); },
            [&](int i, Mounted& c, const Node& kid) {
                auto [stretch, a] = slot(kid);
                place_in_box(box, i, c, stretch, a);
            });
        // The view gets a trailing stretch only when no child fills the main axis.
        view->set_trailing_stretch(!fills);
    }

    void patch_single(Mounted& m, const Node& n) {
        QBoxLayout* box = single_box(m);
        auto slot = [&](const Node& kid) -> Qt::Alignment {
            const bool fx = kid.layout_width.is_fill(), fy = kid.layout_height.is_fill();
            Qt::Alignment a;
            // Containers align by their own align_x and align_y, buttons align left and centered
            // vertically, and mouse areas and tooltips add no alignment; a child that fills an
            // axis gets none on that axis.
            if (m.kind == Kind::Container) {
                const auto& p = std::get<node::Container>(n.widget).props;
                if (!fx) a |= horizontal(p.align_x);
                if (!fy) a |= vertical(p.align_y);
            } else if (m.kind == Kind::Button) {
                if (!fx) a |= Qt::AlignLeft;
                if (!fy) a |= Qt::AlignVCenter;
            }
            return a;
        };
        patch_list(
            m, n.children, std::min<std::size_t>(n.children.size(), 1),
            [&](int i, Mounted& c, const Node& kid) {
                const Qt::Alignment a = slot(kid);
                // A single child always gets stretch 1 in its box.
                box->insertWidget(i, c.widget, 1, a);
                c.stretch = 1;
                c.align = a;
            },
            [&](Mounted& c) { box->removeWidget(c.widget); },
            [&](int i, Mounted& c, const Node& kid) { place_in_box(box, i, c, 1, slot(kid)); });
    }

    void patch_stack(Mounted& m, const Node& n) {
        auto* view = static_cast<StackView*>(m.widget);
        StackLayout* stack = view->stack();
        const bool structure = patch_list(
            m, n.children, n.children.size(),
            [&](int i, Mounted& c, const Node& kid) {
                c.fill_x = kid.layout_width.is_fill();
                c.fill_y = kid.layout_height.is_fill();
                stack->insert(i, c.widget, c.fill_x, c.fill_y);
            },
            [&](Mounted& c) { stack->removeWidget(c.widget); },
            [&](int i, Mounted& c, const Node& kid) {
                c.fill_x = kid.layout_width.is_fill();
                c.fill_y = kid.layout_height.is_fill();
                stack->set_fill(i, c.fill_x, c.fill_y);
            });
        // Restacks only when widgets were added or removed, while masks are scheduled on every
        // patch.
        if (structure) view->restack();
        view->schedule_masks();
    }

    void patch_scroll(Mounted& m, const Node& n) {
        auto* view = static_cast<ScrollView*>(m.widget);
        patch_list(
            m, n.children, std::min<std::size_t>(n.children.size(), 1),
            [&](int, Mounted& c, const Node&) { view->replace_content(c.widget); },
            [&](Mounted&) { view->replace_content(nullptr); }, [](int, Mounted&, const Node&) {});
        const std::string& id = std::get<node::Scrollable>(n.widget).props.keep_in_view;
        // Searches only this scrollable's own subtree; an unknown id still reaches keep_in_view,
        // with a null widget.
        const Mounted* target = id.empty() ? nullptr : find(m, id);
        view->keep_in_view(target ? target->widget : nullptr, id);
    }

    // Mounts the rows now in view, reusing the widgets of the rows shown before.
    void sync_list(Mounted& m) {
        // Unset until apply stores a VirtualList node, so a call before that does nothing.
        if (!m.list) return;
        auto* view = static_cast<VirtualListView*>(m.widget);
        const node::VirtualList& list = *m.list;
        // Rows are sized before asking which are in view, so the range reflects the current count,
        // height and spacing.
        view->set_rows(list.props.count, list.props.row_height, list.props.spacing);
        view->keep_in_view(list.props.keep_in_view);
        const auto [first, last] = view->rows_in_view();
        std::vector<Node> rows;
        rows.reserve(last - first);
        // Builds nodes only for the visible range [first, last); rows matched by id or by order
        // reuse their widgets.
        for (std::size_t i = first; i < last; ++i) rows.push_back(list.row(i));
        m.first_row = first;
        patch_list(
            m, rows, rows.size(),
            [&, first = first](int i, Mounted& c, const Node&) {
                // Row widgets live in the viewport and are positioned by their row index, first +
                // i, rather than by a layout.
                c.widget->setParent(view->viewport());
                view->place(c.widget, first + static_cast<std::size_t>(i));
                c.widget->show();
            },
            [](Mounted& c) { c.widget->hide(); },
            [&, first = first](int i, Mounted& c, const Node&) {
                view->place(c.widget, first + static_cast<std::size_t>(i));
            });
    }

    void render(const Node& n, const Theme& theme) {
        // Theme work runs on the first render and whenever the theme differs from the last one.
        const bool retheme = !themed || !(theme == ctx.theme);
        if (retheme) {
            ctx.theme = theme;
            themed = true;
            QPalette pal = host->palette();
            pal.setColor(QPalette::Window, to_qcolor(theme.palette().background));
            pal.setColor(QPalette::WindowText, to_qcolor(theme.palette().text));
            host->setPalette(pal);
            host->setAutoFillBackground(true);
        }
        // A root of the same kind is updated in place; otherwise the new root is mounted before
        // the old one leaves the host.
        if (root && root->kind == n.kind()) {
            update(*root, n);
        } else {
            auto fresh = mount(n, host);
            if (root) {
                host_box->removeWidget(root->widget);
                destroy(std::move(root));
            }
            root = std::move(fresh);
            host_box->insertWidget(0, root->widget);
        }
        // A root that does not fill the window sits at its own size in the top-left corner.
        Qt::Alignment a;
        if (!n.layout_width.is_fill()) a |= Qt::AlignLeft;
        if (!n.layout_height.is_fill()) a |= Qt::AlignTop;
        // The cached alignment avoids touching the host layout when nothing changed.
        if (a != root->align) {
            host_box->setAlignment(root->widget, a);
            root->align = a;
        }
        // Only a theme change repaints the host here; other changes repaint through their own
        // widgets.
        if (retheme) host->update();
    }

    // Collects, outermost first, every visible widget with an id whose window rectangle contains
    // p; children are searched even when their parent has no id or is hidden.
    void zones(const Mounted& m, QPointF p, std::vector<runtime::DropZone>& out) const {
        if (!m.id.empty() && m.widget->isVisibleTo(m.widget->window())) {
            const QPointF tl = m.widget->mapTo(m.widget->window(), QPointF(0, 0));
            const QRectF r(tl, QSizeF(m.widget->size()));
            if (r.contains(p)) {
                out.push_back(
                    {m.id, runtime::Rect{static_cast<float>(r.x()), static_cast<float>(r.y()),
                                         static_cast<float>(r.width()), static_cast<float>(r.height())}});
            }
        }
        for (const auto& c : m.children) zones(*c, p, out);
    }

    // Returns the first match in pre-order; an empty id would match any node without an id, so
    // callers check for that first.
    static const Mounted* find(const Mounted& m, std::string_view id) {
        if (m.id == id) return &m;
        for (const auto& c : m.children) {
            if (auto f = find(*c, id)) return f;
        }
        return nullptr;
    }
};

Renderer::Renderer(QWidget* host) : impl_(std::make_unique<Impl>(host)) {}
Renderer::~Renderer() = default;

void Renderer::render(const Node& root, const Theme& theme) {
    impl_->render(root, theme);
}

void Renderer::set_default_text_size(float px) {
    impl_->ctx.default_text_size = px;
}

void Renderer::set_key_handler(std::function<void(const QKeyEvent&, bool, bool)> handler) {
    impl_->ctx.on_key = std::move(handler);
}

const RenderContext& Renderer::context() const {
    return impl_->ctx;
}

void Renderer::refresh_fonts(const QStringList& families) {
    // When none of the given families is in use, only a repaint follows and no widget is touched.
    if (!families_in_use(families)) {
        impl_->host->update();
        return;
    }
    forget_families();
    // Walks the whole mounted tree with an explicit stack.
    std::vector<const Mounted*> todo;
    if (impl_->root) todo.push_back(impl_->root.get());
    while (!todo.empty()) {
        const Mounted* m = todo.back();
        todo.pop_back();
        if (auto t = dynamic_cast<TextView*>(m->widget)) t->refresh_font();
        if (auto t = dynamic_cast<TextInputView*>(m->widget)) t->refresh_font();
        if (auto p = dynamic_cast<PickListView*>(m->widget)) p->refresh_font();
        // Check views only recompute their geometry, so their size hints follow the new fonts.
        if (dynamic_cast<CheckView*>(m->widget)) m->widget->updateGeometry();
        for (const auto& c : m->children) todo.push_back(c.get());
    }
    impl_->host->update();
}

// x and y are window coordinates, the same space the zones' rectangles are given in.
std::vector<runtime::DropZone> Renderer::drop_zones(float x, float y) const {
    std::vector<runtime::DropZone> out;
    if (impl_->root) impl_->zones(*impl_->root, QPointF(x, y), out);
    return out;
}

QWidget* Renderer::find(std::string_view id) const {
    // An empty id returns null at once instead of matching the first node without an id.
    if (!impl_->root || id.empty()) return nullptr;
    auto m = Impl::find(*impl_->root, id);
    return m ? m->widget : nullptr;
}

QWidget* Renderer::root_widget() const {
    return impl_->root ? impl_->root->widget : nullptr;
}

std::size_t Renderer::widgets_created() const {
    return impl_->created;
}

}  // namespace velmora::ui::qt
