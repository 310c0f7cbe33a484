#include <filesystem>
#include <iostream>
#include <thread>
#include <utility>

#include "app/app.h"
#include "app/boot.h"
#include "app/icon.h"
#include "app/sound.h"
#include "app/subscription.h"
#include "app/theme.h"
#include "app/update.h"
#include "app/update_check.h"
#include "app/version.h"
#include "app/view.h"
#include "openings/explorer_controller.h"
#include "openings/opening_names.h"
#include "runtime/files.h"
#include "runtime/hosts.h"
#include "settings/config.h"
#include "ui/qt/application.h"
#include "ui/qt/run.h"

namespace {

using namespace velmora;

// Anything at the path counts, a folder too; only an entry that cannot be queried is absent.
bool puzzle_db_present(const std::string& location) {
    std::error_code ec;
    const auto status = std::filesystem::status(location, ec);
    return !ec && status.type() != std::filesystem::file_type::not_found;
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
    const std::string bytes = runtime::read_file(path).value_or("");
    return {bytes.begin(), bytes.end()};
}

Task start_tasks(App& app) {
    return Task::batch({
        read_explorer_cache(app),
        runtime::load_font<Message>(read_bytes("font/Alpha.ttf")),
        runtime::latest_window_id<Message>(
            [](std::optional<std::uint64_t> id) -> Message { return msg::WindowIdReceived{id}; }),
        Task::done(msg::RefreshPositionTasks{}),
        check_for_update(std::string(runtime::hosts::kUpdateServer)),
        // Last: opening the sound library holds the loader's lock, and a thread started while it
        // loads would wait for it.
        open_audio(),
    });
}

}  // namespace

int main() {
    // The settings are read (and written when missing) and audio opened only for a window.
    if (const auto problem = ui::qt::display_problem()) {
        std::cerr << "Error: " << *problem << "\n";
        return 1;
    }
    const TessaroConfig& config = settings();

    ui::qt::WindowSettings window;
    window.title = kProgramTitle;
    window.width = config.window_width;
    window.height = config.window_height;
    window.icon_rgba = window_icon_rgba();
    window.icon_width = window.icon_height = kIconSize;
    window.default_text_size = 16;
    window.min_width = kMinimumWindowWidth;
    window.min_height = kMinimumWindowHeight;
    window.within_screen = true;  // a size written on a bigger screen, or by hand, still fits

    // The opening names take a while to build and the first frame needs none of them: they are
    // built while the toolkit starts, and boot takes them ready (or waits for the rest).
    std::jthread opening_names([] {
        try {
            embedded_opening_names();
        } catch (...) {  // boot builds them again and fails there, where it is reported
        }
    });
    try {
        const auto start = [&]() -> std::pair<App, Task> {
            App app = boot(puzzle_db_present(config.puzzle_db_location));
            Task tasks = start_tasks(app);
            return {std::move(app), std::move(tasks)};
        };
        return ui::qt::run<App, Message>(window, start, update, view, subscription, theme);
    } catch (const std::exception& e) {
        std::cerr << "Error: " << e.what() << "\n";
        return 1;
    }
}
