/*
 * Declares MouseAreaView, which holds one child in its box and turns presses, releases, moves and
 * hover into the node's callbacks, and CanvasView, which owns a drawing state, the last Frame
 * drawn and a count of paints.
 */
#pragma once

#include <QBoxLayout>
#include <QPointF>
#include <QWidget>
#include <any>
#include <typeindex>

#include "ui/frame.h"
#include "ui/node.h"

// The widgets that hand the pointer's events to the program: mouse areas and canvases.
namespace velmora::ui::qt {

class MouseAreaView : public QWidget {
  public:
    MouseAreaView(QWidget* parent);
    void apply(const node::MouseArea& n);
    QBoxLayout* box() const { return box_; }

  protected:
    void mousePressEvent(class QMouseEvent* e) override;
    void mouseMoveEvent(class QMouseEvent* e) override;
    void mouseReleaseEvent(class QMouseEvent* e) override;
    void enterEvent(class QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

  private:
    void set_hovered(bool on);
    // Static because it searches the whole window from a global point, not this widget.
    static MouseAreaView* under(const QWidget* any, const QPointF& global);

    QBoxLayout* box_;
    node::MouseArea n_;
    // Guards against firing on_enter or on_exit twice for the same state.
    bool hovered_ = false;
    MouseAreaView* routed_ = nullptr;  // the area under the pointer while this one holds the grab
};

class CanvasView : public QWidget {
  public:
    CanvasView(QWidget* parent);
    void apply(const node::Canvas& n);
    // A canvas asks for no room of its own; its size comes entirely from the lengths and policies
    // its parent sets.
    QSize sizeHint() const override { return QSize(0, 0); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }
    const Frame& frame() const { return frame_; }
    // Counts paintEvent calls, which happen only when redraw found a changed frame or Qt repaints
    // on its own.
    int paints() const { return paints_; }

  protected:
    void paintEvent(class QPaintEvent*) override;
    void resizeEvent(class QResizeEvent*) override;
    void mousePressEvent(class QMouseEvent* e) override;
    void mouseMoveEvent(class QMouseEvent* e) override;
    void mouseReleaseEvent(class QMouseEvent* e) override;
    void enterEvent(class QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

  private:
    void send(CanvasEvent::Kind kind, const class QMouseEvent* e);
    void redraw();

    node::Canvas n_;
    std::any state_;
    // Starts at void, so the first apply with any real state type builds a fresh state.
    std::type_index state_type_ = typeid(void);
    // Starts as an empty frame of zero size until the first redraw.
    Frame frame_{Size{}};
    int paints_ = 0;
};

}  // namespace velmora::ui::qt
