/*
 * Translates the main window's Qt events into runtime events and hands each to a single handler,
 * together with a Capture flag. Key presses arrive either through keyPressEvent, reported as
 * uncaptured, or from outside through report_key. Pointer events come through an event filter on
 * the native window, which watch_pointer installs once that window exists. Close requests are
 * refused and reported until close_for_good sets closing_. Events that arrive while no handler is
 * set are dropped.
 */
#include "ui/qt/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QWindow>

#include "ui/qt/text_input_view.h"

namespace velmora::ui::qt {

namespace {

using runtime::event::Key;

// Only navigation and editing keys get their own value. Letters, digits and everything else become
// Other, and key_pressed carries their text. Return and keypad Enter both map to Enter.
Key key_of(int qt_key) {
    switch (qt_key) {
        case Qt::Key_Left:
            return Key::Left;
        case Qt::Key_Right:
            return Key::Right;
        case Qt::Key_Up:
            return Key::Up;
        case Qt::Key_Down:
            return Key::Down;
        case Qt::Key_Escape:
            return Key::Escape;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return Key::Enter;
        case Qt::Key_Space:
            return Key::Space;
        case Qt::Key_Tab:
            return Key::Tab;
        case Qt::Key_Backspace:
            return Key::Backspace;
        case Qt::Key_Delete:
            return Key::Delete;
        case Qt::Key_Home:
            return Key::Home;
        case Qt::Key_End:
            return Key::End;
        default:
            return Key::Other;
    }
}

// Any button other than right or middle, extra buttons included, is reported as Left.
runtime::event::Button button_of(Qt::MouseButton b) {
    if (b == Qt::RightButton) return runtime::event::Button::Right;
    if (b == Qt::MiddleButton) return runtime::event::Button::Middle;
    return runtime::event::Button::Left;
}

}  // namespace

runtime::event::KeyPressed key_pressed(const QKeyEvent& e) {
    runtime::event::KeyPressed k;
    k.key = key_of(e.key());
    const QString t = e.text();
    // Text is kept only when its first character is printable, so keys whose text is a control
    // character (such as Escape) carry no text.
    if (!t.isEmpty() && t.at(0).isPrint()) k.text = t.toStdString();
    // Each modifier flag is tested on its own, so Shift+Control sets both.
    k.shift = e.modifiers() & Qt::ShiftModifier;
    k.control = e.modifiers() & Qt::ControlModifier;
    k.alt = e.modifiers() & Qt::AltModifier;
    return k;
}

MainWindow::MainWindow() {
    setFocusPolicy(Qt::NoFocus);
}

void MainWindow::set_event_handler(std::function<void(const runtime::Event&, runtime::Capture)> handler) {
    handler_ = std::move(handler);
}

void MainWindow::deliver(const runtime::Event& e, runtime::Capture c) {
    // Without a handler the event is silently lost.
    if (handler_) handler_(e, c);
}

void MainWindow::report_key(const QKeyEvent& e, bool pressed, bool captured) {
    // Key events reported from a focused text input arrive with captured set to true, so the
    // runtime can tell them apart from keys the window saw itself.
    const auto c = captured ? runtime::Capture::Captured : runtime::Capture::Ignored;
    if (pressed) {
        deliver(key_pressed(e), c);
    } else {
        deliver(runtime::event::KeyReleased{key_of(e.key())}, c);
    }
}

void MainWindow::close_for_good() {
    // The flag must be set before close(), because close() calls closeEvent and that accepts only
    // while closing_ is true.
    closing_ = true;
    close();
}

void MainWindow::watch_pointer() {
    // windowHandle is null until the native window exists (for instance, before the window is
    // shown), so callers may need to call again later. watching_ keeps the filter from being
    // installed twice.
    if (watching_ || !windowHandle()) return;
    windowHandle()->installEventFilter(this);
    watching_ = true;
}

void MainWindow::closeEvent(QCloseEvent* e) {
    if (closing_) {
        e->accept();
        return;
    }
    // Ignoring the event keeps the window open. The program decides through the CloseRequested
    // event and closes the window with close_for_good.
    e->ignore();
    deliver(runtime::event::CloseRequested{});
}

// Keys reach the window only when no text input holds the focus.
void MainWindow::keyPressEvent(QKeyEvent* e) {
    e->accept();
    report_key(*e, true, false);
}

void MainWindow::keyReleaseEvent(QKeyEvent* e) {
    e->accept();
    report_key(*e, false, false);
}

void MainWindow::resizeEvent(QResizeEvent* e) {
    // The base handler runs first, then the new size is reported in pixels as floats.
    QWidget::resizeEvent(e);
    deliver(runtime::event::Resized{static_cast<float>(e->size().width()),
                                    static_cast<float>(e->size().height())});
}

void MainWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    deliver(runtime::event::Moved{static_cast<float>(e->pos().x()), static_cast<float>(e->pos().y())});
}

void MainWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Other change events (style, font, window state) pass through without a report.
    if (e->type() != QEvent::ActivationChange) return;
    if (isActiveWindow()) {
        deliver(runtime::event::Focused{});
    } else {
        deliver(runtime::event::Unfocused{});
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
    // Events of every other object are left alone. Returning false keeps Qt's normal delivery of
    // pointer events going.
    if (watched != windowHandle()) return false;
    switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            // A press anywhere but on the focused text input takes the focus away from it.
            if (auto* f = dynamic_cast<TextInputView*>(QApplication::focusWidget());
                f && f->window() == this) {
                // Maps the focused input's top-left corner into window coordinates and compares
                // the press position against its rectangle. A press inside that rectangle keeps
                // the focus.
                const QRect r(f->mapTo(this, QPoint(0, 0)), f->size());
                if (!r.contains(m->position().toPoint())) f->clearFocus();
            }
            // The press is reported after any focus change, whether or not the text input kept its
            // focus.
            deliver(runtime::event::ButtonPressed{button_of(m->button())});
            break;
        }
        case QEvent::MouseButtonRelease:
            deliver(runtime::event::ButtonReleased{button_of(static_cast<QMouseEvent*>(e)->button())});
            break;
        case QEvent::MouseMove: {
            const QPointF p = static_cast<QMouseEvent*>(e)->position();
            deliver(runtime::event::PointerMoved{static_cast<float>(p.x()), static_cast<float>(p.y())});
            break;
        }
        default:
            break;
    }
    return false;
}

}  // namespace velmora::ui::qt
