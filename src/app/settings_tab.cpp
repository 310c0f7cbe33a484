#include "app/settings_tab.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "app/file_pickers.h"
#include "l10n/lang.h"
#include "runtime/match.h"
#include "settings/config.h"

namespace velmora {

namespace {

namespace sm = settings_msg;

// The page's current choices laid over a fresh read of the settings file; nothing is written.
// A stop request during the read answers nothing.
Task merge_settings_task(const SettingsPage& page) {
    return Task::blocking(
        [page](std::stop_token stop) -> Message {
            TessaroConfig config = load_settings(stop);
            if (stop.stop_requested()) return msg::SettingsSaved{std::nullopt};
            config.board_theme = page.board_theme;
            config.piece_theme = page.piece_theme;
            config.lang = page.language;
            config.play_sound = page.play_sound;
            config.auto_load_next = page.auto_load_next;
            config.flip_board = page.flip_board;
            config.show_coordinates = page.show_coordinates;
            config.engine_path = page.engine_path_text.empty()
                                     ? std::nullopt
                                     : std::optional<std::string>(page.engine_path_text);
            config.lichess_api_token = page.token_text;
            return msg::SettingsSaved{std::move(config)};
        },
        msg::SettingsSaved{std::nullopt});
}

// Digits after an optional sign; `allow_minus` for signed fields.
template <class T>
std::optional<T> parse_decimal(std::string_view text, bool allow_minus) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || (allow_minus && text.front() == '-'))) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    const std::uint64_t limit = negative ? std::uint64_t(std::numeric_limits<T>::max()) + 1
                                         : std::uint64_t(std::numeric_limits<T>::max());
    if (value > limit) return std::nullopt;
    return negative ? T(-std::int64_t(value)) : T(value);
}

// The record the page stands for: its boxes read as numbers, with fallbacks for values out of range.
TessaroConfig page_record(const SettingsPage& page) {
    const TessaroConfig& working = page.working_config;
    TessaroConfig config;
    config.engine_path =
        page.engine_path_text.empty() ? std::nullopt : std::optional<std::string>(page.engine_path_text);
    config.pgn_database_path = page.pgn_path;
    config.engine_limit = working.engine_limit;
    config.last_min_rating = working.last_min_rating;
    config.last_max_rating = working.last_max_rating;
    config.last_min_popularity = working.last_min_popularity;
    config.last_theme = working.last_theme;
    config.last_opening = working.last_opening;
    config.last_variation = working.last_variation;
    config.last_opening_side = working.last_opening_side;
    config.window_width = page.window_width;
    config.window_height = page.window_height;
    config.maximized = page.maximized;
    config.play_sound = page.play_sound;
    config.auto_load_next = page.auto_load_next;
    config.flip_board = page.flip_board;
    config.show_coordinates = page.show_coordinates;
    config.piece_theme = page.piece_theme;
    config.board_theme = page.board_theme;
    config.lang = page.language;
    config.puzzle_db_location = page.puzzle_db_path_text;
    config.search_results_limit = parse_decimal<std::uint64_t>(page.puzzle_count_text, false).value_or(300);
    config.export_pgs = parse_decimal<std::int32_t>(page.pdf_pages_text, true).value_or(50);
    config.trainer_book_path = page.book_path_text;
    config.lichess_api_token = page.token_text;
    return config;
}

// Why settings.json was not written, in `language`: the cause the player can act on.
std::string settings_write_failure(Language language, const SettingsWriteResult& result) {
    if (result.status == SettingsWriteStatus::NotReplaced)
        return translate(language, "settings_file_unreadable");
    if (auto cause = write_failure_text(language, settings_file_path().parent_path(), result.error_code))
        return *cause;
    return translate(language, "settings_not_saved", {{"reason", result.error}});
}

// Writes the page to settings.json; the status line tells how it went.
Task save_settings_page(SettingsPage& page) {
    TessaroConfig config = page_record(page);
    const SettingsWriteResult result = write_settings_file(config);
    if (result.status != SettingsWriteStatus::Written) {
        page.settings_status = settings_write_failure(page.language, result);
        page.settings_status_failed = true;
        return Task::none();
    }
    page.settings_status = translate(page.language, "settings_saved");
    page.settings_status_failed = false;
    page.working_config = config;
    return Task::done(msg::SettingsSaved{std::move(config)});
}

}  // namespace

Task settings_update(SettingsPage& page, SettingsMessage message) {
    const auto merged = [&page] { return merge_settings_task(page); };
    return runtime::match(
        std::move(message),
        [&](sm::SetPlaySound m) {
            page.play_sound = m.value;
            return merged();
        },
        [&](sm::SetAutoLoadNext m) {
            page.auto_load_next = m.value;
            return merged();
        },
        [&](sm::SetFlipBoard m) {
            page.flip_board = m.value;
            return merged();
        },
        [&](sm::SetShowCoordinates m) {
            page.show_coordinates = m.value;
            return Task::none();
        },
        [&](sm::SetPieceTheme m) {
            page.piece_theme = m.theme;
            return merged();
        },
        [&](sm::SetBoardTheme m) {
            page.board_theme = m.theme;
            return merged();
        },
        [&](sm::SetLanguage m) {
            page.language = page.selected_language = m.choice.language;
            return merged();
        },
        [&](sm::EnginePathChanged m) {
            page.engine_path_text = std::move(m.text);
            return merged();
        },
        [&](sm::ApiTokenChanged m) {
            page.token_text = std::move(m.text);
            return merged();
        },
        [&](sm::PdfPagesChanged m) {
            if (m.text.empty()) {
                page.pdf_pages_text.assign(1, '0');
            } else if (parse_decimal<std::int32_t>(m.text, true)) {
                page.pdf_pages_text = std::move(m.text);
            }
            return Task::none();
        },
        [&](sm::PuzzleCountChanged m) {
            if (m.text.empty()) {
                page.puzzle_count_text.assign(1, '0');
            } else if (auto n = parse_decimal<std::uint64_t>(m.text, false)) {
                page.puzzle_count_text = std::to_string(*n);
                page.settings_status.clear();
                page.settings_status_failed = false;
            }
            return Task::none();
        },
        [&](sm::PgnPathChanged m) {
            page.pgn_path = std::move(m.text);
            return Task::none();
        },
        [](sm::SelectEngineFile) { return pick_engine_file(); },
        [](sm::SelectPgnDatabase) { return pick_pgn_database(); },
        [&](sm::SaveSettings) { return save_settings_page(page); });
}

}  // namespace velmora
