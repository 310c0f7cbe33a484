/*
 * A self-painted button that lays its content out in box_ and exposes its state-dependent text
 * color through TextColorSource.
 */
#pragma once

#include <QAbstractButton>
#include <QBoxLayout>
#include <array>
#include <functional>
#include <optional>

#include "ui/node.h"
#include "ui/qt/widget_support.h"

namespace velmora::ui::qt {

class ButtonView : public QAbstractButton, public TextColorSource {
  public:
    ButtonView(const RenderContext* ctx, QWidget* parent);
    void apply(const node::Button& n);
    std::optional<Color> text_color() const override { return current().text_color; }
    QBoxLayout* box() const { return box_; }

  protected:
    void paintEvent(class QPaintEvent*) override;

  private:
    // Checks run in order, so Disabled beats Pressed, which beats Hovered.
    const ButtonStyle& current() const;

    const RenderContext* ctx_;
    QBoxLayout* box_;
    ButtonProps props_;
    bool first_ = true;
    std::array<ButtonStyle, 4> styles_{};  // Active, Hovered, Pressed, Disabled
    std::function<void()> on_press_;
};

}  // namespace velmora::ui::qt
