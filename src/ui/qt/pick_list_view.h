#pragma once

#include <QComboBox>
#include <QRectF>
#include <QSize>
#include <QString>
#include <array>
#include <cstddef>
#include <functional>

#include "ui/node.h"
#include "ui/qt/widget_support.h"

namespace velmora::ui::qt {

class PickListView : public QComboBox {
  public:
    PickListView(const RenderContext* ctx, QWidget* parent);
    void apply(const node::PickList& n);
    void refresh_font();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Where the chosen option (or the placeholder) is painted; a longer text is cut short there.
    QRectF text_rect() const;
    // The chosen value's label as the closed field shows it; empty when nothing is chosen.
    QString shown_text() const;

  protected:
    void paintEvent(class QPaintEvent*) override;
    void wheelEvent(class QWheelEvent* e) override;

  private:
    const RenderContext* ctx_;
    PickListProps props_;
    bool first_ = true;
    std::array<PickListStyle, 2> styles_{};  // Active, Hovered
    MenuStyle menu_{};
    QString menu_sheet_;
    float text_size_ = 0;
    std::function<void(std::size_t)> on_select_;
};

}  // namespace velmora::ui::qt
