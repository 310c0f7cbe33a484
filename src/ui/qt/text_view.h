#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <QTextLayout>
#include <QWidget>
#include <vector>

#include "ui/node.h"
#include "ui/qt/widget_support.h"

namespace velmora::ui::qt {

class TextView : public QWidget {
  public:
    TextView(const RenderContext* ctx, QWidget* parent);
    void apply(const TextProps& props);
    void refresh_font();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wraps(); }
    int heightForWidth(int width) const override;
    const QString& text() const { return text_; }
    // The room the painted lines take at the widget's current width.
    QSizeF painted_size() const;
    // One line's height, and the lines of the text's own breaks.
    qreal line_height() const { return line_height_; }
    int hard_lines() const { return hard_lines_; }

  protected:
    void paintEvent(class QPaintEvent*) override;

  private:
    bool wraps() const { return props_.wrap && props_.overflow == Overflow::Show; }
    // The text as painted at `width`: whole, elided or nothing, as the overflow says.
    QString shown_at(qreal width) const;
    // Starts `layout` and adds the lines as painted at `width`; the caller ends the layout.
    std::vector<QTextLine> lay_out(QTextLayout& layout, qreal width) const;
    int lines_at(qreal width) const;
    void measure();

    const RenderContext* ctx_;
    TextProps props_;
    bool first_ = true;
    float size_ = 0;
    QString text_;  // line breaks as QChar::LineSeparator
    QFont font_;
    qreal line_height_ = 0, natural_width_ = 0, min_width_ = 0;
    qreal room_width_ = 0;  // the widest of the texts it keeps room for
    int hard_lines_ = 1;
    mutable int cached_width_ = -1, cached_lines_ = 1;
};

}  // namespace velmora::ui::qt
