/*
 * Declares three widgets, each mirroring one node kind. ProgressView and RuleView take their theme
 * through a render context pointer. props hold the last applied node values, and first_ marks that
 * none were applied yet. Nodes arrive through apply; Qt then calls sizeHint, heightForWidth and
 * paintEvent, which work from the stored values.
 */
#pragma once

#include <QSize>
#include <QSizeF>
#include <QWidget>

#include "ui/node.h"
#include "ui/qt/widget_support.h"

// The widgets that only show something: progress bars, rules and pictures.
namespace velmora::ui::qt {

class ProgressView : public QWidget {
  public:
    ProgressView(const RenderContext* ctx, QWidget* parent);
    void apply(const node::ProgressBar& n);
    // A fixed preferred size; the 0x0 minimum lets layouts shrink the bar freely.
    QSize sizeHint() const override { return QSize(100, 30); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

  protected:
    void paintEvent(class QPaintEvent*) override;

  private:
    // Not owned. It must outlive the widget, since apply reads its theme.
    const RenderContext* ctx_;
    ProgressBarProps props_;
    bool first_ = true;
    ProgressBarStyle style_{};
};

class RuleView : public QWidget {
  public:
    RuleView(const RenderContext* ctx, QWidget* parent);
    void apply(const node::Rule& n);
    QSize sizeHint() const override;

  protected:
    void paintEvent(class QPaintEvent*) override;

  private:
    const RenderContext* ctx_;
    RuleProps props_;
    bool first_ = true;
    RuleStyle style_{};
};

// SVG and raster images, fitted into the widget's rectangle.
class PictureView : public QWidget {
  public:
    PictureView(QWidget* parent);
    void apply(const node::Svg& n);
    void apply(const node::Image& n);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

  protected:
    void paintEvent(class QPaintEvent*) override;

  private:
    QSizeF natural() const;

    // Selects which of svg_ and image_ is current; the other keeps whatever props it last had.
    bool is_svg_ = true;
    SvgProps svg_;
    ImageProps image_;
    bool first_ = true;
};

}  // namespace velmora::ui::qt
