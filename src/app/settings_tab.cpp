/*
 * Keeps the settings tab's draft and the settings in force in step. settings_update routes each
 * message: switches, choices, engine path and token go straight into the settings, the number
 * boxes accept only edits that parse, and Save runs save_settings_page. The save builds its record
 * inside update_settings_file from the stored file plus put_page_values. Only after the write
 * succeeds does it copy the same values into the settings in force. fill_settings_page goes the
 * other way, from settings to box texts.
 */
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

// Digits after an optional sign; `allow_minus` for signed fields.
template <class T>
std::optional<T> parse_decimal(std::string_view text, bool allow_minus) {
    bool negative = false;
    // A leading '+' is always taken, and '-' only when allow_minus; the sign is stripped and just
    // remembered.
    if (!text.empty() && (text.front() == '+' || (allow_minus && text.front() == '-'))) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Only bare digits may follow the sign, so "+-5" or "5 " fail here; a lone sign leaves empty
    // text and fails too.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value past the uint64 range gives result_out_of_range and is refused rather than wrapped.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // The negative bound is one past max so the type's minimum fits: for int32, "-2147483648"
    // gives 2147483648, which is allowed and becomes the int32 minimum, while "-2147483649" fails.
    const std::uint64_t limit = negative ? std::uint64_t(std::numeric_limits<T>::max()) + 1
                                         : std::uint64_t(std::numeric_limits<T>::max());
    if (value > limit) return std::nullopt;
    return negative ? T(-std::int64_t(value)) : T(value);
}

// The tab's values into `config`: its boxes, read as numbers with fallbacks for values out of range,
// and the choices and switches it sets in force. Every other key of `config` stays as it is.
void put_page_values(const SettingsPage& page, const TessaroConfig& settings, TessaroConfig& config) {
    config.engine_path =
        page.engine_path_text.empty() ? std::nullopt : std::optional<std::string>(page.engine_path_text);
    config.pgn_database_path = page.pgn_path;
    config.lichess_api_token = page.token_text;
    // Text that does not parse falls back to 300 results and 50 PDF pages. An emptied box holds
    // "0" (see settings_update), so it saves as 0, not as the fallback.
    config.search_results_limit = parse_decimal<std::uint64_t>(page.puzzle_count_text, false).value_or(300);
    config.export_pgs = parse_decimal<std::int32_t>(page.pdf_pages_text, true).value_or(50);
    // Switches and choices are read from the settings in force, because the tab writes them there
    // as they change.
    config.play_sound = settings.play_sound;
    config.auto_load_next = settings.auto_load_next;
    config.flip_board = settings.flip_board;
    config.show_coordinates = settings.show_coordinates;
    config.piece_theme = settings.piece_theme;
    config.board_theme = settings.board_theme;
    config.lang = settings.lang;
}

// Why settings.json was not written: the cause the player can act on, worded in `language` when it
// names the folder or the system's reason.
StatusLine settings_write_failure(Language language, const SettingsWriteResult& result) {
    // NotReplaced is worded by its key alone, with no system reason.
    if (result.status == SettingsWriteStatus::NotReplaced) return StatusLine::key("settings_file_unreadable");
    // A cause built by write_failure_text from the settings folder and the error code wins over
    // the generic text with the raw error.
    if (auto cause = write_failure_text(language, settings_file_path().parent_path(), result.error_code))
        return StatusLine::fixed(std::move(*cause));
    return StatusLine::fixed(translate(language, "settings_not_saved", {{"reason", result.error}}));
}

// Writes the tab's values over settings.json as it stands, so that what other writers put there since
// (a book, the search filters, the window) stays; the status line tells how it went.
Task save_settings_page(SettingsPage& page, TessaroConfig& settings) {
    TessaroConfig written;
    // The lambda edits the stored record in place. The copy kept in `written` is what
    // SettingsSaved carries, including keys the tab does not own.
    const SettingsWriteResult result = update_settings_file([&](TessaroConfig& stored) {
        put_page_values(page, settings, stored);
        written = stored;
    });
    // On failure the settings in force are left as they were, so the boxes keep the unsaved values
    // and Save can be tried again.
    if (result.status != SettingsWriteStatus::Written) {
        page.settings_status = settings_write_failure(settings.lang, result);
        page.settings_status_failed = true;
        return Task::none();
    }
    page.settings_status = StatusLine::key("settings_saved");
    page.settings_status_failed = false;
    // These are the same values as the write, put in force only once the file has them. Here
    // `settings` is both source and target, so the switches are copied onto themselves.
    put_page_values(page, settings, settings);
    return Task::done(msg::SettingsSaved{std::move(written)});
}

}  // namespace

Task settings_update(SettingsPage& page, TessaroConfig& settings, SettingsMessage message) {
    // Stores a value and yields no task; shared by the handlers that only set one field.
    const auto set = [](auto& field, auto value) {
        field = std::move(value);
        return Task::none();
    };
    return runtime::match(
        std::move(message), [&](sm::SetPlaySound m) { return set(settings.play_sound, m.value); },
        [&](sm::SetAutoLoadNext m) { return set(settings.auto_load_next, m.value); },
        [&](sm::SetFlipBoard m) { return set(settings.flip_board, m.value); },
        [&](sm::SetShowCoordinates m) { return set(settings.show_coordinates, m.value); },
        [&](sm::SetPieceTheme m) { return set(settings.piece_theme, m.theme); },
        [&](sm::SetBoardTheme m) { return set(settings.board_theme, m.theme); },
        [&](sm::SetLanguage m) { return set(settings.lang, m.choice.language); },
        [&](sm::EnginePathChanged m) {
            page.engine_path_text = std::move(m.text);
            // An empty box means no engine path rather than an empty path.
            settings.engine_path = page.engine_path_text.empty()
                                       ? std::nullopt
                                       : std::optional<std::string>(page.engine_path_text);
            return Task::none();
        },
        [&](sm::ApiTokenChanged m) {
            page.token_text = std::move(m.text);
            settings.lichess_api_token = page.token_text;
            return Task::none();
        },
        [&](sm::PdfPagesChanged m) {
            // An emptied box shows "0". Text that does not parse is dropped, and the box keeps its
            // last valid text. Valid text is kept as typed, so "+07" stays "+07".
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
        [&](sm::SaveSettings) { return save_settings_page(page, settings); });
}

void fill_settings_page(SettingsPage& page, const TessaroConfig& settings) {
    // A missing engine path shows as an empty box; the status line is left untouched.
    page.engine_path_text = settings.engine_path.value_or("");
    page.pdf_pages_text = std::to_string(settings.export_pgs);
    page.puzzle_count_text = std::to_string(settings.search_results_limit);
    page.token_text = settings.lichess_api_token;
    page.pgn_path = settings.pgn_database_path;
}

}  // namespace velmora
