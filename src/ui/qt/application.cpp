/*
 * Starts the Qt toolkit and one main window for the runtime, and exposes the window's operations.
 * The constructor first checks that a display server can be reached, and throws with a readable
 * reason if not. It then creates a QApplication when none exists, sets the default font, sizes the
 * window and builds the Renderer on it. host() packages window operations as closures over the raw
 * Impl pointer, so they are usable only while this Application lives. wake only posts a queued
 * call and flips an atomic flag, so the wake handler runs on the Qt thread, and at most one such
 * call is queued at a time.
 */
#include "ui/qt/application.h"

#include <fontconfig/fontconfig.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QFileDialog>
#include <QFontDatabase>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <stdexcept>

#include "ui/qt/convert.h"
#include "ui/qt/image_cache.h"
#include "ui/qt/renderer.h"
#include "ui/qt/window.h"

namespace velmora::ui::qt {

namespace {

// Returns an empty string when the variable is unset, so unset and set-to-empty look the same.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Probes whether a Unix stream socket accepts a connection. An abstract name begins with a NUL
// byte in sun_path, hence the offset of 1.
bool socket_connects(const std::string& path, bool abstract) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Two bytes are held back: one for an abstract name's leading NUL, one for a path's
    // terminating NUL. A longer path fails rather than being truncated.
    const std::size_t room = sizeof(addr.sun_path) - 2;
    if (path.size() > room) return false;
    std::size_t offset = abstract ? 1 : 0;
    std::memcpy(addr.sun_path + offset, path.data(), path.size());
    // The address length counts the header, the offset and the name, plus the terminating NUL only
    // for a filesystem path. An abstract name is matched by its exact length.
    const auto len =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0;
    ::close(fd);
    return ok;
}

// Example: DISPLAY=":1.0" gives an empty host and number "1", since digits stop at '.'. It then
// tries /tmp/.X11-unix/X1 first as an abstract socket, then as a file.
std::optional<std::string> x11_problem() {
    const std::string display = env("DISPLAY");
    if (display.empty()) return "no display: DISPLAY is not set";
    const auto colon = display.rfind(':');
    if (colon == std::string::npos) return "no display: DISPLAY \"" + display + "\" is not valid";
    const std::string host = display.substr(0, colon);
    if (!host.empty() && host != "unix") return std::nullopt;  // a remote server: Qt will find out
    std::string number;
    for (char c : display.substr(colon + 1)) {
        if (c < '0' || c > '9') break;
        number += c;
    }
    if (number.empty()) return "no display: DISPLAY \"" + display + "\" is not valid";
    const std::string path = "/tmp/.X11-unix/X" + number;
    if (socket_connects(path, true) || socket_connects(path, false)) return std::nullopt;
    return "cannot connect to display " + display;
}

// An absolute WAYLAND_DISPLAY is used as is; otherwise it is resolved under XDG_RUNTIME_DIR. Only
// the socket's existence is checked, not a connection.
std::optional<std::string> wayland_problem() {
    std::string name = env("WAYLAND_DISPLAY");
    if (name.empty()) name = "wayland-0";
    const std::string path = name.front() == '/' ? name : env("XDG_RUNTIME_DIR") + "/" + name;
    std::error_code ec;
    // The error_code overload makes an unreadable path count as absent instead of throwing.
    if (std::filesystem::exists(path, ec)) return std::nullopt;
    return "no display: no Wayland compositor at " + path;
}

}  // namespace

std::optional<std::string> display_problem() {
    const std::string platforms = env("QT_QPA_PLATFORM");
    // With no platform forced, X11 must be reachable. The exception is a Wayland session whose
    // compositor socket exists.
    if (platforms.empty()) {
        auto x11 = x11_problem();
        if (!x11) return std::nullopt;
        if (env("XDG_SESSION_TYPE") == "wayland" && !wayland_problem()) return std::nullopt;
        return x11;
    }
    // A list of platforms to try in turn: usable when one of them is.
    std::optional<std::string> problem;
    std::size_t start = 0;
    // Example: "wayland;xcb" returns nullopt as soon as the compositor exists; otherwise the xcb
    // result decides. Empty entries, as in "xcb;", are skipped. The loop condition visits a
    // trailing empty entry, after which end + 1 exceeds the size.
    while (start <= platforms.size()) {
        std::size_t end = platforms.find(';', start);
        if (end == std::string::npos) end = platforms.size();
        const std::string entry = platforms.substr(start, end - start);
        // Text after ':' holds platform options; only the name decides.
        const std::string name = entry.substr(0, entry.find(':'));
        if (name == "xcb") {
            problem = x11_problem();
        } else if (name.rfind("wayland", 0) == 0) {
            problem = wayland_problem();
        } else if (!name.empty()) {
            return std::nullopt;  // offscreen, minimal, vnc, eglfs...: nothing to connect to
        }
        if (!problem && !name.empty()) return std::nullopt;
        start = end + 1;
    }
    // The problem of the last platform checked. It is nullopt when no entry named a platform.
    return problem;
}

std::string dialog_filter(const std::vector<runtime::FileFilter>& filters) {
    std::string out;
    for (const auto& f : filters) {
        if (!out.empty()) out += ";;";
        out += f.name + " (";
        for (std::size_t i = 0; i < f.extensions.size(); ++i) {
            if (i) out += ' ';
            out += f.extensions[i] == "*" ? "*" : "*." + f.extensions[i];
        }
        if (f.extensions.empty()) out += '*';
        out += ')';
    }
    return out;
}

namespace {

// A window side at start: the size asked for, at least `minimum` and at most `available` (the
// screen's, when the window must fit it), and within what a window can be in any case.
int start_side(float wanted, float minimum, std::optional<int> available) {
    // Example: wanted 1e9 clamps to 16384, and a 1920-wide screen cuts it to 1920; a minimum of
    // 2000 then wins, giving 2000. An infinite or NaN wanted size means as large as allowed.
    constexpr double kLargest = 16384;
    double side = std::isfinite(wanted) ? std::clamp(double{wanted}, 0.0, kLargest) : kLargest;
    if (available) side = std::min(side, double(*available));
    return static_cast<int>(std::lround(std::max(side, std::clamp(double{minimum}, 0.0, kLargest))));
}

}  // namespace

// waker lives on the Qt thread and is the target of wake's queued calls. wake_pending keeps at
// most one call queued.
struct Application::Impl {
    std::unique_ptr<QApplication> owned_app;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<Renderer> renderer;
    QObject waker;
    std::atomic<bool> wake_pending{false};
    std::function<void()> wake_handler;
};

Application::Application(const WindowSettings& settings) : impl_(std::make_unique<Impl>()) {
    // Checked before QApplication is created, so a missing display surfaces as a runtime_error
    // with a reason.
    if (auto problem = display_problem()) throw std::runtime_error(*problem);
    // The font library reads its configuration while the toolkit starts: the first text needs it,
    // the toolkit's own start does not, and the toolkit finds it read.
    auto fonts_read = std::async(std::launch::async, [] { FcInit(); });
    // An existing QApplication is reused and not owned; only one created here is destroyed with
    // Impl.
    if (!QApplication::instance()) {
        // Static, because QApplication keeps referring to argc and argv for its whole life.
        static int argc = 1;
        static char name[] = "velmora";
        static char* argv[] = {name, nullptr};
        impl_->owned_app = std::make_unique<QApplication>(argc, argv);
    }
    // Font configuration must be finished before the default font is read and changed.
    fonts_read.wait();
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setFamilies(with_emoji(font.family()));
    QApplication::setFont(font);

    impl_->window = std::make_unique<MainWindow>();
    auto* w = impl_->window.get();
    w->setWindowTitle(qstr(settings.title));
    w->setMinimumSize(static_cast<int>(std::lround(settings.min_width)),
                      static_cast<int>(std::lround(settings.min_height)));
    std::optional<int> available_width, available_height;
    // The screen limits apply only when within_screen is set and a primary screen exists;
    // otherwise start_side only clamps.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && settings.within_screen) {
        available_width = screen->availableSize().width();
        available_height = screen->availableSize().height();
    }
    w->resize(start_side(settings.width, settings.min_width, available_width),
              start_side(settings.height, settings.min_height, available_height));
    const auto pixels =
        static_cast<std::size_t>(settings.icon_width) * static_cast<std::size_t>(settings.icon_height);
    // The icon is set only when the buffer holds exactly width*height*4 bytes, so a zero size or
    // mismatch keeps the default icon. copy() gives the pixmap its own pixels, since this QImage
    // only wraps the settings' buffer.
    if (pixels > 0 && settings.icon_rgba.size() == pixels * 4) {
        QImage icon(settings.icon_rgba.data(), settings.icon_width, settings.icon_height,
                    settings.icon_width * 4, QImage::Format_RGBA8888);
        w->setWindowIcon(QIcon(QPixmap::fromImage(icon.copy())));
    }
    impl_->renderer = std::make_unique<Renderer>(w);
    impl_->renderer->set_default_text_size(settings.default_text_size);
    impl_->renderer->set_key_handler(
        [w](const QKeyEvent& e, bool pressed, bool captured) { w->report_key(e, pressed, captured); });
}

Application::~Application() {
    // Rendered images are Qt objects: let them go while the application still exists.
    ImageCache::instance().clear();
}

runtime::Host Application::host() {
    Impl* impl = impl_.get();
    runtime::Host h;
    // Each closure captures the raw Impl pointer, valid until this Application is destroyed.
    h.close_window = [impl] { impl->window->close_for_good(); };
    h.resize_window = [impl](float width, float height) {
        impl->window->resize(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
    };
    h.maximize_window = [impl](bool maximized) {
        if (maximized) {
            impl->window->showMaximized();
        } else {
            impl->window->showNormal();
        }
    };
    h.is_maximized = [impl] { return impl->window->isMaximized(); };
    h.latest_window_id = [impl]() -> std::optional<std::uint64_t> {
        return static_cast<std::uint64_t>(impl->window->winId());
    };
    // The grab is converted to RGBA8888, then copied scan line by scan line into a packed buffer
    // of width*4 bytes per row. scale_factor carries the grab's device pixel ratio.
    h.screenshot = [impl]() -> std::optional<runtime::Screenshot> {
        QImage img = impl->window->grab().toImage().convertToFormat(QImage::Format_RGBA8888);
        if (img.isNull()) return std::nullopt;
        runtime::Screenshot shot;
        shot.width = static_cast<std::uint32_t>(img.width());
        shot.height = static_cast<std::uint32_t>(img.height());
        shot.scale_factor = static_cast<float>(img.devicePixelRatio());
        shot.rgba.resize(std::size_t(shot.width) * shot.height * 4);
        for (int y = 0; y < img.height(); ++y) {
            std::memcpy(shot.rgba.data() + std::size_t(y) * shot.width * 4, img.constScanLine(y),
                        shot.width * 4);
        }
        return shot;
    };
    h.write_clipboard = [](const std::string& text) { QGuiApplication::clipboard()->setText(qstr(text)); };
    h.pick_file = [impl](const runtime::FileDialog& d) -> std::optional<std::string> {
        // A save dialog pre-fills the suggested name and accepts new files; an open dialog accepts
        // only existing ones. Cancel or an empty selection gives nullopt.
        const bool save = d.kind == runtime::FileDialog::Kind::Save;
        QFileDialog dialog(impl->window.get(), qstr(d.title), save ? qstr(d.suggested_name) : QString(),
                           qstr(dialog_filter(d.filters)));
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // The dialog adds the suffix itself, so that it asks before replacing the suffixed file.
        if (save) dialog.setDefaultSuffix(qstr(runtime::default_suffix(d)));
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
        return chosen.first().toStdString();
    };
    h.load_font = [impl](const std::vector<std::uint8_t>& bytes) {
        const int id = QFontDatabase::addApplicationFontFromData(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
        // A negative id means Qt could not read the font data. On success, the renderer learns the
        // new family names.
        if (id < 0) return false;
        impl->renderer->refresh_fonts(QFontDatabase::applicationFontFamilies(id));
        return true;
    };
    h.drop_zones = [impl](float x, float y) { return impl->renderer->drop_zones(x, y); };
    h.widget_bounds = [impl](const std::string& id) -> std::optional<runtime::Rect> {
        QWidget* w = impl->renderer->find(id);
        // Returns the widget's rectangle in window coordinates. It is nullopt when no widget has
        // the id or it is hidden within the window.
        if (!w || !w->isVisibleTo(impl->window.get())) return std::nullopt;
        const QPoint tl = w->mapTo(impl->window.get(), QPoint(0, 0));
        return runtime::Rect{static_cast<float>(tl.x()), static_cast<float>(tl.y()),
                             static_cast<float>(w->width()), static_cast<float>(w->height())};
    };
    return h;
}

void Application::wake() {
    // Only the first wake since the last handler run posts a call; later ones return here.
    if (impl_->wake_pending.exchange(true)) return;
    QMetaObject::invokeMethod(
        &impl_->waker,
        [impl = impl_.get()] {
            // Cleared before the handler runs, so a wake during the handler queues another run
            // rather than being lost.
            impl->wake_pending = false;
            if (impl->wake_handler) impl->wake_handler();
        },
        Qt::QueuedConnection);
}

void Application::set_wake_handler(std::function<void()> handler) {
    impl_->wake_handler = std::move(handler);
}

void Application::set_event_handler(std::function<void(const runtime::Event&, runtime::Capture)> handler) {
    impl_->window->set_event_handler(std::move(handler));
}

void Application::render(const Node& root, const Theme& theme) {
    impl_->renderer->render(root, theme);
}

void Application::show() {
    impl_->window->show();
    impl_->window->watch_pointer();
}

int Application::exec() {
    // Shows the window if the caller has not, then runs Qt's event loop until it quits.
    if (!impl_->window->isVisible()) show();
    return QApplication::exec();
}

QWidget* Application::window() const {
    return impl_->window.get();
}

Renderer& Application::renderer() const {
    return *impl_->renderer;
}

}  // namespace velmora::ui::qt
