/*
 * Tests the Qt front end in two ways. A Harness renders elements into a window and records the
 * runtime events it emits; qt::run drives a whole program of state, update, view, subscriptions
 * and theme until its window closes. The Application tests cover host actions (screenshot,
 * clipboard, resizing, fonts, file dialogs) and the start-up checks of the display and the window
 * size. The Run tests follow start tasks, the close request and thrown exceptions through a
 * running program, with Closer pressing the close button and Env restoring environment variables.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/subscription.h"
#include "runtime/task.h"
#include "support.h"
#include "ui/qt/run.h"

namespace velmora::ui {
namespace {

using test::Harness;
using test::settle;

// A message type that carries no data. The defaulted equality makes any two Nothing values compare
// equal.
struct Nothing {
    bool operator==(const Nothing&) const = default;
};

// Sets (or removes, with nullptr) environment variables for one scope.
class Env {
  public:
    // Every call records the value from before it, even when the same name is set twice, so the
    // destructor can replay the records backwards and end on the oldest value.
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~Env() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first.c_str());
            }
        }
    }

  private:
    // Pairs of name and earlier value; nullopt means the variable was unset, so it is unset again
    // on restore.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Closing the window only emits one CloseRequested event, and the window stays visible. It closes
// only when the program calls close_window.
TEST(Application, CloseRequestIsAnEventAndOnlyTheProgramCloses) {
    Harness<Nothing> h;
    h.render(text("open"));
    h.window()->close();  // what the title bar's close button asks
    settle();
    EXPECT_TRUE(h.window()->isVisible());
    int requests = 0;
    for (const auto& [e, c] : h.events) requests += std::holds_alternative<runtime::event::CloseRequested>(e);
    EXPECT_EQ(requests, 1);

    h.app().host().close_window();
    settle();
    EXPECT_FALSE(h.window()->isVisible());
}

TEST(Application, HostActionsReachTheWindow) {
    Harness<Nothing> h(300, 200);
    auto red = [](const Theme&) {
        ContainerStyle s;
        s.background = rgb(1, 0, 0);
        return s;
    };
    h.render(container<Nothing>(space()).width(Fill).height(Fill).style(red));
    auto host = h.app().host();

    // The screenshot is in device pixels, so its size is the window size times scale_factor, with
    // four RGBA bytes per pixel.
    auto shot = host.screenshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, static_cast<std::uint32_t>(300 * shot->scale_factor));
    EXPECT_EQ(shot->height, static_cast<std::uint32_t>(200 * shot->scale_factor));
    ASSERT_EQ(shot->rgba.size(), std::size_t(shot->width) * shot->height * 4);
    // Byte offset of the middle pixel: row height/2, column width/2, times four. For a 300x200
    // window at scale 1 this is (100*300+150)*4 = 120600.
    const std::size_t middle = (std::size_t(shot->height / 2) * shot->width + shot->width / 2) * 4;
    EXPECT_EQ(std::vector<std::uint8_t>(shot->rgba.begin() + middle, shot->rgba.begin() + middle + 4),
              (std::vector<std::uint8_t>{255, 0, 0, 255}));

    host.write_clipboard("1. e4 e5 ♘f3");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "1. e4 e5 ♘f3");

    host.resize_window(420, 260);
    settle();
    EXPECT_EQ(h.window()->size(), QSize(420, 260));
    // The newest Resized event is searched for from the end, so the one checked is the event that
    // follows this resize.
    auto resized = std::find_if(h.events.rbegin(), h.events.rend(), [](auto& p) {
        return std::holds_alternative<runtime::event::Resized>(p.first);
    });
    ASSERT_NE(resized, h.events.rend());
    EXPECT_EQ(std::get<runtime::event::Resized>(resized->first).width, 420);

    EXPECT_TRUE(host.latest_window_id().has_value());
    // Three bytes are not a font, so load_font reports failure.
    EXPECT_FALSE(host.load_font({1, 2, 3}));
    QFile font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // The rest needs a real font file; without one the test is skipped, not failed.
    if (!font.open(QIODevice::ReadOnly)) GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
    const QByteArray bytes = font.readAll();
    EXPECT_TRUE(host.load_font(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
}

// Each filter becomes "name (*.ext ...)", and filters are joined with ";;". The extension "*"
// gives "(*)", and no filters give an empty string.
TEST(Application, DialogFilterListsEveryExtension) {
    struct Case {
        std::vector<runtime::FileFilter> filters;
        const char* expected;
    };
    const Case cases[] = {
        {{}, ""},
        {{{"PGN files", {"pgn"}}}, "PGN files (*.pgn)"},
        {{{"Images", {"png", "jpg"}}, {"All files", {"*"}}}, "Images (*.png *.jpg);;All files (*)"},
    };
    for (const auto& c : cases) EXPECT_EQ(qt::dialog_filter(c.filters), c.expected);
}

// The save dialog itself adds the suffix to a name typed without one, so that its question about
// replacing a file is asked of the file that will be written.
TEST(Application, SaveDialogAddsItsSuffixToANameWithoutOne) {
    Harness<Nothing> h;
    h.render(text("open"));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    runtime::FileDialog d;
    d.kind = runtime::FileDialog::Kind::Save;
    d.filters = {{"jpg", {"jpg", "jpeg"}}};
    // The suggested name has no suffix. The dialog is expected to take jpg, the first extension of
    // the first filter, as its default suffix.
    d.suggested_name = (folder.path() + "/board").toStdString();

    QString seen;   // what the dialog offered
    // pick_file blocks inside the modal dialog, so the answer must come from a timer that polls
    // until that dialog is the active modal widget.
    QTimer answer;  // types the name once the dialog is up
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        answer.stop();
        seen = dialog->defaultSuffix();
        dialog->selectFile(folder.path() + "/board1");
        // QFileDialog overrides accept as non-public, so the call goes through the QDialog base.
        // Virtual dispatch still runs the file dialog's own version, which leads to the suffixed
        // path checked below.
        static_cast<QDialog*>(dialog)->accept();  // as its Save button does
    });
    answer.start();
    const auto path = h.app().host().pick_file(d);
    EXPECT_EQ(seen, "jpg");
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, (folder.path() + "/board1.jpg").toStdString());
}

// display_problem reads QT_QPA_PLATFORM and DISPLAY. offscreen needs no display, and a platform
// list that includes offscreen also reports no problem. xcb alone reports a DISPLAY that is unset,
// cannot be reached or is malformed.
TEST(Application, ReportsWhyNoWindowCanOpen) {
    struct Case {
        const char* platform;
        const char* display;
        const char* reason;  // nullptr: a window can open
    };
    const Case cases[] = {
        {"offscreen", nullptr, nullptr},
        {"xcb", nullptr, "no display: DISPLAY is not set"},
        {"xcb", ":9731", "cannot connect to display :9731"},
        {"xcb", "nonsense", "no display: DISPLAY \"nonsense\" is not valid"},
        {"xcb;offscreen", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform);
        // A fresh Env for each row restores both variables before the next row runs.
        Env env;
        env.set("QT_QPA_PLATFORM", c.platform);
        env.set("DISPLAY", c.display);
        auto problem = qt::display_problem();
        if (c.reason) {
            EXPECT_EQ(problem, std::string(c.reason));
        } else {
            EXPECT_EQ(problem, std::nullopt);
        }
    }
    test::qt_app();  // the test program's own (offscreen) instance exists first
    Env env;
    env.set("QT_QPA_PLATFORM", "xcb");
    env.set("DISPLAY", nullptr);
    // With an application already present, building another under xcb without a DISPLAY throws
    // runtime_error.
    EXPECT_THROW(qt::Application(qt::WindowSettings{}), std::runtime_error);
}

// A size from the settings file that the screen cannot hold (written on a bigger screen, or by
// hand) is cut to the screen's available size; the minimum still holds.
TEST(Application, TheStartSizeFitsTheScreen) {
    test::qt_app();
    // The usable area of the primary screen of the test's own application.
    const QSize available = QGuiApplication::primaryScreen()->availableSize();
    struct Case {
        const char* name;
        float width, height;
        bool within_screen;
        QSize expected;
    };
    // Oversized sizes are cut per axis to the available area, and values below the minimum,
    // including a negative height, rise to 300x200. When within_screen is false, only the cap of
    // 16384 applies.
    const Case cases[] = {
        {"the largest 16-bit size", 32767, 32767, true, available},
        {"a million", 1e6f, 1e6f, true, available},
        {"wider only", 1e6f, 250, true, QSize(available.width(), 250)},
        {"below the minimum", 10, -5, true, QSize(300, 200)},
        {"a size that fits", 500, 400, true, QSize(500, 400)},
        {"no screen to fit: only what a window can be", 1e30f, 1e30f, false, QSize(16384, 16384)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qt::WindowSettings settings;
        settings.width = c.width;
        settings.height = c.height;
        settings.min_width = 300;
        settings.min_height = 200;
        settings.within_screen = c.within_screen;
        // Each row builds its own Application and reads the window's size right after
        // construction.
        qt::Application app(settings);
        EXPECT_EQ(app.window()->size(), c.expected);
    }
}

namespace msg {
struct Tick {};
struct Quit {};
struct Boom {};
}  // namespace msg
using Msg = std::variant<msg::Tick, msg::Quit, msg::Boom>;

// The program state: ticks counts the Tick messages update has handled.
struct Counter {
    int ticks = 0;
};

// The user presses the window's close button once `ready` holds.
class Closer {
  public:
    // Polls every 5 ms. Once ready returns true, the timer stops and every visible top-level
    // window gets a close, as if its close button were pressed.
    explicit Closer(std::function<bool()> ready) {
        // The lambda captures this, so a Closer must outlive the run it watches; each test
        // declares it before calling qt::run.
        QObject::connect(&timer_, &QTimer::timeout, [this, r = std::move(ready)] {
            if (!r()) return;
            timer_.stop();
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible()) w->close();
            }
        });
        timer_.start(5);
    }

  private:
    QTimer timer_;
};

// The window's close button becomes Quit.
runtime::Subscriptions<Msg> quit_on_close(const Counter&) {
    // Only CloseRequested becomes Quit; every other window event returns nullopt and sends
    // nothing.
    return runtime::Subscriptions<Msg>{
        runtime::listen<Msg>("window", [](const runtime::Event& e, runtime::Capture) {
            return std::holds_alternative<runtime::event::CloseRequested>(e) ? std::optional<Msg>(msg::Quit{})
                                                                             : std::nullopt;
        })};
}

Theme light(const Counter&) {
    return Theme::light();
}

// The whole program path: start tasks, update, view, the event listener and the window's close.
TEST(Run, ProgramHandlesItsCloseRequestAndEnds) {
    test::qt_app();
    settle();
    int ticks_at_quit = -1;
    std::vector<int> rendered;
    int seen_ticks = 0;

    Closer closer([&] { return seen_ticks >= 2; });  // once the program has counted both ticks

    // A Tick returns no task. Any other message, here only Quit from the listener, records the
    // count and returns close_window, which ends run.
    auto update = [&](Counter& c, Msg m) -> runtime::Task<Msg> {
        if (std::holds_alternative<msg::Tick>(m)) {
            seen_ticks = ++c.ticks;
            return {};
        }
        ticks_at_quit = c.ticks;
        return runtime::close_window<Msg>();
    };
    auto view = [&](const Counter& c) -> Element<Msg> {
        rendered.push_back(c.ticks);
        return column<Msg>({text("ticks: " + std::to_string(c.ticks))});
    };
    // Both start Ticks are delivered, so update reaches two ticks before Closer fires.
    auto start = runtime::Task<Msg>::batch(
        {runtime::Task<Msg>::done(msg::Tick{}), runtime::Task<Msg>::done(msg::Tick{})});

    const int code = qt::run<Counter, Msg>(qt::WindowSettings{"run test", 200, 100, {}, 0, 0, 16}, Counter{},
                                           std::move(start), update, view, quit_on_close, light);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ticks_at_quit, 2);
    ASSERT_FALSE(rendered.empty());
    // The first view is drawn from the initial state before any tick, and the last after both
    // ticks.
    EXPECT_EQ(rendered.front(), 0);
    EXPECT_EQ(rendered.back(), 2);
}

// A state built by a boot function: the window exists when it runs, and the state and start task it
// gives are the ones the program runs with.
TEST(Run, BootRunsOnceTheWindowIsMadeAndItsStateAndTaskAreRun) {
    test::qt_app();
    settle();
    int boots = 0, seen_ticks = 0, ticks_at_quit = -1;
    bool window_made = false;
    std::vector<int> rendered;
    // boot starts the count at 10 and sends two Ticks, so the window is closed only once the count
    // reaches 12.
    Closer closer([&] { return seen_ticks >= 12; });

    auto boot = [&]() -> std::pair<Counter, runtime::Task<Msg>> {
        ++boots;
        // The window counts as made when a top-level widget already carries the title from the
        // settings passed to run.
        for (const QWidget* w : QApplication::topLevelWidgets())
            window_made = window_made || w->windowTitle() == QStringLiteral("boot test");
        return {Counter{10}, runtime::Task<Msg>::batch({runtime::Task<Msg>::done(msg::Tick{}),
                                                        runtime::Task<Msg>::done(msg::Tick{})})};
    };
    auto update = [&](Counter& c, Msg m) -> runtime::Task<Msg> {
        if (std::holds_alternative<msg::Tick>(m)) {
            seen_ticks = ++c.ticks;
            return {};
        }
        ticks_at_quit = c.ticks;
        return runtime::close_window<Msg>();
    };
    auto view = [&](const Counter& c) -> Element<Msg> {
        rendered.push_back(c.ticks);
        return column<Msg>({text("ticks: " + std::to_string(c.ticks))});
    };

    const int code = qt::run<Counter, Msg>(qt::WindowSettings{"boot test", 200, 100, {}, 0, 0, 16}, boot,
                                           update, view, quit_on_close, light);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(boots, 1);
    EXPECT_TRUE(window_made);
    EXPECT_EQ(ticks_at_quit, 12);
    ASSERT_FALSE(rendered.empty());
    EXPECT_EQ(rendered.front(), 10) << "the first view is of boot's state";
}

// An update or a view that throws is reported; the window stays and goes on from the last good state.
TEST(Run, ProgramOutlivesAnUpdateAndAViewThatThrow) {
    test::qt_app();
    settle();
    int seen_ticks = 0, ticks_at_quit = -1, failed_views = 0;
    std::vector<int> rendered;
    Closer closer([&] { return seen_ticks >= 2; });

    auto update = [&](Counter& c, Msg m) -> runtime::Task<Msg> {
        if (std::holds_alternative<msg::Boom>(m)) {
            c.ticks = 100;  // half done when it throws
            throw std::runtime_error("bad message");
        }
        if (std::holds_alternative<msg::Tick>(m)) {
            seen_ticks = ++c.ticks;
            // The first Tick returns another Tick, so two ticks arrive although the start batch
            // holds only one. At ticks == 2 it returns none.
            return c.ticks < 2 ? runtime::Task<Msg>::done(msg::Tick{}) : runtime::Task<Msg>::none();
        }
        ticks_at_quit = c.ticks;
        return runtime::close_window<Msg>();
    };
    auto view = [&](const Counter& c) -> Element<Msg> {
        // The first view at one tick throws. failed_views makes this happen only once, so later
        // views render normally.
        if (c.ticks == 1 && failed_views++ == 0) throw std::runtime_error("bad view");
        rendered.push_back(c.ticks);
        return column<Msg>({text("ticks: " + std::to_string(c.ticks))});
    };
    auto start = runtime::Task<Msg>::batch(
        {runtime::Task<Msg>::done(msg::Boom{}), runtime::Task<Msg>::done(msg::Tick{})});

    ::testing::internal::CaptureStderr();
    // This runs while stderr is captured, so the failure reports can be read afterwards.
    const int code = qt::run<Counter, Msg>(qt::WindowSettings{"run test", 200, 100, {}, 0, 0, 16}, Counter{},
                                           std::move(start), update, view, quit_on_close, light);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ticks_at_quit, 2);  // the throwing message's 100 was undone
    // Each failure is written to stderr as one line with its own prefix and the exception's
    // message.
    EXPECT_NE(errors.find("velmora: update failed: bad message\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("velmora: view failed: bad view\n"), std::string::npos) << errors;
    ASSERT_FALSE(rendered.empty());
    // The last view shows the final count, drawn after both throws.
    EXPECT_EQ(rendered.back(), 2);
}

}  // namespace
}  // namespace velmora::ui
