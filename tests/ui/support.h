#pragma once

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/event.h"
#include "ui/qt/application.h"
#include "ui/qt/renderer.h"
#include "ui/ui.h"

namespace velmora::ui::test {

// One QApplication for the whole test program (the offscreen platform, set by the test CMake).
inline QApplication& qt_app() {
    static int argc = 1;
    static char name[] = "velmora_ui_tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// Lets posted events run: layouts, deferred deletes, queued calls.
inline void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// A real window with the renderer in it. Messages the widgets send are collected in `sent`;
// a program (update + view) can be attached with `drive`, so that each message changes the
// state and re-renders, as the runtime does.
template <class Msg>
class Harness {
  public:
    // With `shown` false the window opens on show(), as the runtime opens it after the first render.
    explicit Harness(float width = 400, float height = 300, bool shown = true)
        : app_(settings(width, height)) {
        app_.set_event_handler(
            [this](const runtime::Event& e, runtime::Capture c) { events.emplace_back(e, c); });
        if (shown) show();
    }

    void show() {
        app_.show();
        settle();
    }

    void render(const Element<Msg>& e) {
        app_.render(lower(e, [this](Msg m) { sent.push_back(std::move(m)); }), theme);
        settle();
    }

    // Handles every message sent so far with `update`, re-rendering `view` after each one.
    template <class State, class Update, class View>
    void pump(State& state, Update update, View view) {
        while (handled_ < sent.size()) {
            update(state, sent[handled_++]);
            render(view(state));
        }
    }

    QWindow* qwindow() const { return app_.window()->windowHandle(); }
    QWidget* window() const { return app_.window(); }
    qt::Application& app() { return app_; }
    QWidget* find(const std::string& id) const { return app_.renderer().find(id); }
    template <class W>
    W* find_as(const std::string& id) const {
        return dynamic_cast<W*>(find(id));
    }
    // The centre of a widget, in window coordinates.
    QPoint center(const std::string& id) const {
        QWidget* w = find(id);
        return w ? w->mapTo(window(), w->rect().center()) : QPoint(-1, -1);
    }

    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(qwindow(), button, {}, at);
        settle();
    }
    QImage grab() const { return window()->grab().toImage().convertToFormat(QImage::Format_RGBA8888); }

    std::vector<Msg> sent;
    std::vector<std::pair<runtime::Event, runtime::Capture>> events;
    Theme theme;

  private:
    static qt::WindowSettings settings(float width, float height) {
        qt_app();
        return qt::WindowSettings{"test", width, height, {}, 0, 0, 16};
    }

    qt::Application app_;
    std::size_t handled_ = 0;
};

}  // namespace velmora::ui::test
