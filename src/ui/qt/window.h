#pragma once

#include <QWidget>
#include <functional>

#include "runtime/event.h"

namespace velmora::ui::qt {

// The program's one window. A close request does not close it: it becomes a CloseRequested event
// and the program closes the window itself (close_for_good). Keys, size, position, activation
// and the pointer are reported as runtime events.
class MainWindow : public QWidget {
  public:
    MainWindow();

    void set_event_handler(std::function<void(const runtime::Event&, runtime::Capture)> handler);
    // Reports a key event; `captured` when a focused text input took it.
    void report_key(const class QKeyEvent& e, bool pressed, bool captured);
    void close_for_good();
    // Watches the native window for pointer events (once it exists).
    void watch_pointer();

  protected:
    void closeEvent(class QCloseEvent* e) override;
    void keyPressEvent(class QKeyEvent* e) override;
    void keyReleaseEvent(class QKeyEvent* e) override;
    void resizeEvent(class QResizeEvent* e) override;
    void moveEvent(class QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void deliver(const runtime::Event& e, runtime::Capture c = runtime::Capture::Ignored);

    std::function<void(const runtime::Event&, runtime::Capture)> handler_;
    bool closing_ = false;
    bool watching_ = false;
};

// The runtime's description of a Qt key event.
runtime::event::KeyPressed key_pressed(const class QKeyEvent& e);

}  // namespace velmora::ui::qt
