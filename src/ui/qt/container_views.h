#pragma once

#include <QBoxLayout>
#include <QLayout>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "ui/node.h"
#include "ui/qt/widget_support.h"

namespace velmora::ui::qt {

class ContainerView : public QWidget, public TextColorSource {
  public:
    ContainerView(const RenderContext* ctx, QWidget* parent);
    void apply(const node::Container& n);
    std::optional<Color> text_color() const override { return style_.text_color; }
    QBoxLayout* box() const { return box_; }
    // Draws something of its own (so it is not see-through for the pointer in a stack layer).
    bool solid() const { return style_.background.has_value() || style_.border.width > 0; }
    const ContainerStyle& style() const { return style_; }

  protected:
    void paintEvent(class QPaintEvent*) override;

  private:
    const RenderContext* ctx_;
    QBoxLayout* box_;
    ContainerProps props_;
    bool first_ = true;
    ContainerStyle style_{};
};

// Rows and columns.
class BoxView : public QWidget {
  public:
    BoxView(bool horizontal, QWidget* parent);
    void apply(const BoxProps& props);
    QBoxLayout* box() const { return box_; }
    // A trailing stretch keeps children at their own size when none of them fills.
    void set_trailing_stretch(bool on);
    int child_count() const { return box_->count() - (stretch_ ? 1 : 0); }

  private:
    QBoxLayout* box_;
    BoxProps props_;
    bool first_ = true;
    bool stretch_ = false;
};

// Children laid over each other: each fills the stack along the axes where it fills, else takes
// its own size at the top-left corner.
class StackLayout : public QLayout {
  public:
    explicit StackLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    ~StackLayout() override;
    void insert(int index, QWidget* w, bool fill_x, bool fill_y);
    void set_fill(int index, bool fill_x, bool fill_y);

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& r) override;
    Qt::Orientations expandingDirections() const override;

  private:
    struct Item {
        QLayoutItem* item;
        bool fill_x, fill_y;
    };
    // The size of an item in a stack of `size` (its height for that width when it has one).
    static QSize item_size(const Item& i, QSize size);
    std::vector<Item> items_;
};

class StackView : public QWidget {
  public:
    StackView(QWidget* parent);
    StackLayout* stack() const { return layout_; }
    // Layers above the first let the pointer through where nothing solid lies: their masks are
    // the union of the rectangles of their solid widgets, refreshed after every change.
    void schedule_masks();
    void update_masks();
    // Puts the layers in child order, the last on top.
    void restack();

  protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    StackLayout* layout_;
    bool masks_pending_ = false;
};

// Whether a widget takes the pointer itself in a stack layer (see StackView).
bool is_solid(const QWidget* w);

class TooltipView : public QWidget {
  public:
    TooltipView(QWidget* parent);
    void apply(const node::Tooltip& n, const std::string& tip);
    QBoxLayout* box() const { return box_; }

  private:
    QBoxLayout* box_;
    std::string tip_;
    bool first_ = true;
};

class SpaceView : public QWidget {
  public:
    explicit SpaceView(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }
    QSize sizeHint() const override { return QSize(0, 0); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }
};

}  // namespace velmora::ui::qt
