#pragma once

#include <QAbstractScrollArea>
#include <QPoint>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "ui/node.h"
#include "ui/qt/widget_support.h"

namespace velmora::ui::qt {

class ScrollView : public QScrollArea {
  public:
    ScrollView(const RenderContext* ctx, QWidget* parent);
    void apply(const node::Scrollable& n, const std::string& id);
    // Puts `w` in (or out, when null) and returns the previous content.
    QWidget* replace_content(QWidget* w);
    // Scrolls `target` (a widget inside the content, or null for none) into view now and whenever it
    // moves within the content; a new `id` counts as a new target.
    void keep_in_view(QWidget* target, const std::string& id);
    int bar_room() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(class QResizeEvent* e) override;

  private:
    void reveal();
    void remember_offset();
    void restore_offset();

    const RenderContext* ctx_;
    ScrollableProps props_;
    QPointer<QWidget> target_;
    std::string target_id_;
    bool first_ = true;
    QString sheet_;
    std::string offset_key_;  // the id; empty: the offset is not kept
    // A kept offset, put back at each change of the content's size until the player scrolls.
    std::optional<QPoint> pending_offset_;
};

// A scrolling column whose rows the renderer mounts only while they are in view; it places them
// itself, one row height apart.
class VirtualListView : public QAbstractScrollArea {
  public:
    VirtualListView(QWidget* parent);
    void set_rows(std::size_t count, float row_height, float spacing);
    // See VirtualListProps::keep_in_view.
    void keep_in_view(std::optional<std::size_t> row);
    void set_min_height(float px);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The rows [first, last) that show at least partly.
    std::pair<std::size_t, std::size_t> rows_in_view() const;
    // Puts a mounted row at its place in the viewport, across its whole width.
    void place(QWidget* row_widget, std::size_t row) const;
    // Called when other rows have come into view (scrolling, resizing).
    std::function<void()> on_rows_changed;

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    void update_range();
    void reveal();
    float pitch() const { return row_height_ + spacing_; }

    std::size_t count_ = 0;
    float row_height_ = 30, spacing_ = 0;
    std::optional<std::size_t> kept_;
    float min_height_ = 0;
};

}  // namespace velmora::ui::qt
