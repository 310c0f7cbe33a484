#include "ui/qt/text_input_view.h"

#include <QKeyEvent>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/qt/convert.h"

namespace velmora::ui::qt {

TextInputView::TextInputView(const RenderContext* ctx, QWidget* parent) : QLineEdit(parent), ctx_(ctx) {
    // Only a click gives it the focus: neither the window's activation, nor Tab, nor the removal of a
    // focused widget on a page change moves the keys (and the board's arrow keys) into a box.
    setFocusPolicy(Qt::ClickFocus);
    // A box takes the whole text typed or pasted into it: a pasted game, a path or a FEN is never cut
    // at QLineEdit's default of 32,767 characters.
    setMaxLength(std::numeric_limits<int>::max());
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        edited_ = true;
        if (auto f = on_input_) f(t.toStdString());
    });
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (auto f = on_submit_) f();
    });
}

void TextInputView::apply(const node::TextInput& n) {
    const auto& p = n.props;
    // The field shows the value it was given unless it was typed into or the value changed; only
    // then is a long text converted and compared again.
    if (first_ || edited_ || !(p.value == props_.value)) {
        const QString value = qstr(*p.value);
        if (text() != value) {
            const bool emptied = text().isEmpty() && hasFocus();
            const int caret = cursorPosition();
            setText(value);
            // What the program puts in a box the player has just emptied (a number box's "0") is
            // selected, so that the next key typed replaces it instead of joining it.
            if (emptied) {
                selectAll();
            } else {
                setCursorPosition(std::min(caret, static_cast<int>(value.size())));
            }
        }
        edited_ = false;
    }
    if (first_ || p.placeholder != props_.placeholder) setPlaceholderText(qstr(p.placeholder));
    if (first_ || p.secure != props_.secure) setEchoMode(p.secure ? QLineEdit::Password : QLineEdit::Normal);
    const float size = p.size.value_or(ctx_->default_text_size);
    if (first_ || p.font != props_.font || p.size != props_.size || font().pixelSize() != std::lround(size)) {
        setFont(make_font(p.font, size));
    }
    const bool read_only = !n.on_input;
    if (read_only != isReadOnly()) setReadOnly(read_only);
    const bool restyled = restyle(styles_, n.style, defaults::text_input, ctx_->theme,
                                  {Status::Active, Status::Hovered, Status::Focused, Status::Disabled});
    if (restyled || first_ || p.padding != props_.padding) {
        auto rule = [&](const char* selector, const TextInputStyle& s) {
            return QString(
                       "%1 { background-color: %2; color: %3; border: %4px solid %5; border-radius: %6px; "
                       "selection-background-color: %7; }")
                .arg(selector, css(s.background), css(s.value))
                .arg(s.border.width)
                .arg(css(s.border.color))
                .arg(s.border.radius.top_left)
                .arg(css(s.selection));
        };
        QString sheet = rule("QLineEdit", styles_[0]) + rule("QLineEdit:hover", styles_[1]) +
                        rule("QLineEdit:focus", styles_[2]) + rule("QLineEdit:read-only", styles_[3]);
        sheet += QString("QLineEdit { padding: %1px %2px %3px %4px; }")
                     .arg(p.padding.top)
                     .arg(p.padding.right)
                     .arg(p.padding.bottom)
                     .arg(p.padding.left);
        setStyleSheet(sheet);
        QPalette pal = palette();
        pal.setColor(QPalette::PlaceholderText, to_qcolor(styles_[0].placeholder));
        setPalette(pal);
    }
    props_ = p;
    on_input_ = n.on_input;
    on_submit_ = n.on_submit;
    first_ = false;
}

void TextInputView::refresh_font() {
    setFont(make_font(props_.font, props_.size.value_or(ctx_->default_text_size)));
}

void TextInputView::keyPressEvent(QKeyEvent* e) {
    QLineEdit::keyPressEvent(e);
    if (e->key() == Qt::Key_Escape) clearFocus();
    e->accept();
    if (ctx_->on_key) ctx_->on_key(*e, true, true);
}

void TextInputView::keyReleaseEvent(QKeyEvent* e) {
    QLineEdit::keyReleaseEvent(e);
    e->accept();
    if (ctx_->on_key) ctx_->on_key(*e, false, true);
}

}  // namespace velmora::ui::qt
