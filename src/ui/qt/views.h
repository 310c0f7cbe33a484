#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QComboBox>
#include <QFont>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QPoint>
#include <QPointer>
#include <QScrollArea>
#include <QTextLayout>
#include <QWidget>
#include <any>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ui/frame.h"
#include "ui/node.h"
#include "ui/theme.h"

class QKeyEvent;

// The Qt widgets the renderer mounts, one class per widget kind. Each keeps the properties it
// was last given and touches Qt only for those that changed.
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

class ButtonView : public QAbstractButton, public TextColorSource {
  public:
    ButtonView(const RenderContext* ctx, QWidget* parent);
    void apply(const node::Button& n);
    std::optional<Color> text_color() const override { return current().text_color; }
    QBoxLayout* box() const { return box_; }

  protected:
    void paintEvent(class QPaintEvent*) override;

  private:
    const ButtonStyle& current() const;

    const RenderContext* ctx_;
    QBoxLayout* box_;
    ButtonProps props_;
    bool first_ = true;
    std::array<ButtonStyle, 4> styles_{};  // Active, Hovered, Pressed, Disabled
    std::function<void()> on_press_;
};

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
    std::array<TextInputStyle, 4> styles_{};  // Active, Hovered, Focused, Disabled
    std::function<void(std::string)> on_input_;
    std::function<void()> on_submit_;
};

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

// Checkboxes, togglers and radio buttons.
class CheckView : public QWidget {
  public:
    enum class Mode { Checkbox, Toggler, Radio };
    CheckView(Mode mode, const RenderContext* ctx, QWidget* parent);
    void apply(const CheckProps& props, const CheckStyleFn& style, std::function<void()> on_click);
    QSize sizeHint() const override;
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
    double last_sent_ = 0;
    std::array<SliderStyle, 3> styles_{};  // Active, Hovered, Pressed
    std::function<void(double)> on_change_;
    std::function<void()> on_release_;
};

class ProgressView : public QWidget {
  public:
    ProgressView(const RenderContext* ctx, QWidget* parent);
    void apply(const node::ProgressBar& n);
    QSize sizeHint() const override { return QSize(100, 30); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

  protected:
    void paintEvent(class QPaintEvent*) override;

  private:
    const RenderContext* ctx_;
    ProgressBarProps props_;
    bool first_ = true;
    ProgressBarStyle style_{};
};

// Applies a drop shadow to `w` (or removes it).
void set_shadow(QWidget* w, const Shadow& shadow);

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
    static MouseAreaView* under(const QWidget* any, const QPointF& global);

    QBoxLayout* box_;
    node::MouseArea n_;
    bool hovered_ = false;
    MouseAreaView* routed_ = nullptr;  // the area under the pointer while this one holds the grab
};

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

    bool is_svg_ = true;
    SvgProps svg_;
    ImageProps image_;
    bool first_ = true;
};

class CanvasView : public QWidget {
  public:
    CanvasView(QWidget* parent);
    void apply(const node::Canvas& n);
    QSize sizeHint() const override { return QSize(0, 0); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }
    const Frame& frame() const { return frame_; }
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
    std::type_index state_type_ = typeid(void);
    Frame frame_{Size{}};
    int paints_ = 0;
};

// A scrolling column whose rows the renderer mounts only while they are in view; it places them
// itself, one row height apart.
class VirtualListView : public QAbstractScrollArea {
  public:
    VirtualListView(QWidget* parent);
    void set_rows(std::size_t count, float row_height, float spacing);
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
    float pitch() const { return row_height_ + spacing_; }

    std::size_t count_ = 0;
    float row_height_ = 30, spacing_ = 0;
};

}  // namespace velmora::ui::qt
