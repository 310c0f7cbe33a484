#pragma once

#include <QBoxLayout>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "ui/geometry.h"
#include "ui/style.h"
#include "ui/theme.h"

class QKeyEvent;

// What the Qt widgets the renderer mounts share. Each widget keeps the properties it was last
// given and touches Qt only for those that changed.
namespace velmora::ui::qt {

struct RenderContext {
    Theme theme;
    float default_text_size = 16;
    // Every key event of the window: `captured` when a focused text input took it.
    std::function<void(const QKeyEvent&, bool pressed, bool captured)> on_key;
    // The last scroll position of each scrollable with an id: one shown again under the same id
    // (after a pass without it, say) starts where the player left it.
    mutable std::unordered_map<std::string, QPoint> scroll_offsets;
};

// A widget that sets the text colour of what lies inside it.
class TextColorSource {
  public:
    virtual std::optional<Color> text_color() const = 0;

  protected:
    ~TextColorSource() = default;
};

// The colour text inside `w` takes when it has none of its own.
Color inherited_text_color(const QWidget* w, const RenderContext& ctx);

// The width `w` gets when a layout offers it `width`. Layouts ask an item for its height at the
// width they offer, though the widget takes a width within its minimum and maximum.
int offered_width(const QWidget* w, int width);

// A box layout whose height for a width is the height at the width its widget really gets.
class BoundedBoxLayout : public QBoxLayout {
  public:
    BoundedBoxLayout(Direction direction, QWidget* parent) : QBoxLayout(direction, parent) {}
    int heightForWidth(int width) const override;
    int minimumHeightForWidth(int width) const override;

  private:
    int bounded(int width) const;
};

// Applies a drop shadow to `w` (or removes it).
void set_shadow(QWidget* w, const Shadow& shadow);

// Restyles each status; true when any of them changed.
template <class S, std::size_t N, class F, class D>
bool restyle(std::array<S, N>& out, const F& fn, D fallback, const Theme& theme,
             const std::array<Status, N>& statuses) {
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

// A colour as a style sheet writes it.
QString css(Color c);

// A bounded box layout in `w` with no margins and no spacing.
QBoxLayout* bare_box(QWidget* w);

// Sets the margins of `l` to `p`, rounded to whole pixels.
void set_margins(QLayout* l, const Padding& p);

}  // namespace velmora::ui::qt
