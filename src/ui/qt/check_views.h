/*
 * Hand-painted check-style and slider widgets. One CheckView class serves three looks, chosen once
 * by Mode. Both views take fresh props and handlers through apply. A CheckView's minimum size
 * equals its hint. A SliderView's hint is 120 wide and its minimum 20 wide, both as tall as its
 * height prop.
 */
#pragma once

#include <QFont>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

#include "ui/node.h"
#include "ui/qt/widget_support.h"

namespace velmora::ui::qt {

// Checkboxes, togglers and radio buttons.
class CheckView : public QWidget {
  public:
    enum class Mode { Checkbox, Toggler, Radio };
    CheckView(Mode mode, const RenderContext* ctx, QWidget* parent);
    void apply(const CheckProps& props, const CheckStyleFn& style, std::function<void()> on_click);
    QSize sizeHint() const override;
    // The layout can never shrink the widget below the mark plus its full label.
    QSize minimumSizeHint() const override { return sizeHint(); }
    QString label() const { return QString::fromStdString(props_.label); }
    // Where the label is painted, and the room its text takes.
    QRectF label_rect() const;
    QSizeF label_size() const;

  protected:
    void paintEvent(class QPaintEvent*) override;
    void mousePressEvent(class QMouseEvent* e) override;
    void mouseReleaseEvent(class QMouseEvent* e) override;

  private:
    QFont label_font() const;
    QRectF mark_rect() const;

    Mode mode_;
    const RenderContext* ctx_;
    CheckProps props_;
    bool first_ = true;
    // Set by a left press while a handler exists; a release clicks only when it is set.
    bool pressed_ = false;
    std::array<CheckStyle, 3> styles_{};  // Active, Hovered, Disabled
    std::function<void()> on_click_;
};

class SliderView : public QWidget {
  public:
    SliderView(const RenderContext* ctx, QWidget* parent);
    void apply(const node::Slider& n);
    QSize sizeHint() const override { return QSize(120, static_cast<int>(props_.height)); }
    QSize minimumSizeHint() const override { return QSize(20, static_cast<int>(props_.height)); }

  protected:
    void paintEvent(class QPaintEvent*) override;
    void mousePressEvent(class QMouseEvent* e) override;
    void mouseMoveEvent(class QMouseEvent* e) override;
    void mouseReleaseEvent(class QMouseEvent* e) override;

  private:
    double value_at(qreal x) const;
    void drag_to(qreal x);

    const RenderContext* ctx_;
    SliderProps props_;
    bool first_ = true;
    bool dragging_ = false;
    // The last value given to on_change_, used to skip repeats.
    double last_sent_ = 0;
    std::array<SliderStyle, 3> styles_{};  // Active, Hovered, Pressed
    std::function<void(double)> on_change_;
    std::function<void()> on_release_;
};

}  // namespace velmora::ui::qt
