/*
 * TextInputView is a QLineEdit that apply brings in line with a TextInput node, touching only what
 * changed since the last props_. It keeps one resolved style per status for its sheet, plus the
 * node's input and submit callbacks. Its key events are also reported through the shared context.
 */
#pragma once

#include <QLineEdit>
#include <array>
#include <functional>
#include <string>

#include "ui/node.h"
#include "ui/qt/widget_support.h"

class QKeyEvent;

namespace velmora::ui::qt {

class TextInputView : public QLineEdit {
  public:
    TextInputView(const RenderContext* ctx, QWidget* parent);
    void apply(const node::TextInput& n);
    void refresh_font();

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

  private:
    const RenderContext* ctx_;
    TextInputProps props_;
    bool first_ = true;
    // Set when the player types; it forces the next apply to put the program's value back.
    bool edited_ = false;                     // typed into since the last apply
    std::array<TextInputStyle, 4> styles_{};  // Active, Hovered, Focused, Disabled
    std::function<void(std::string)> on_input_;
    std::function<void()> on_submit_;
};

}  // namespace velmora::ui::qt
