#include "app/settings_tab.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "app/file_pickers.h"
#include "settings/config.h"

namespace velmora {

namespace {

namespace sm = settings_msg;

// The page's current choices laid over a fresh read of the settings file; nothing is written.
Task merge_settings_task(const SettingsPage& page) {
    return Task::blocking(
        [page](std::stop_token) -> Message {
            TessaroConfig config = load_settings();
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

}  // namespace

Task settings_update(SettingsPage& page, SettingsMessage message) {
    return std::visit(
        [&](auto&& m) -> Task {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, sm::SetPlaySound>) {
                page.play_sound = m.value;
            } else if constexpr (std::is_same_v<M, sm::SetAutoLoadNext>) {
                page.auto_load_next = m.value;
            } else if constexpr (std::is_same_v<M, sm::SetFlipBoard>) {
                page.flip_board = m.value;
            } else if constexpr (std::is_same_v<M, sm::SetShowCoordinates>) {
                page.show_coordinates = m.value;
                return Task::none();
            } else if constexpr (std::is_same_v<M, sm::SetPieceTheme>) {
                page.piece_theme = m.theme;
            } else if constexpr (std::is_same_v<M, sm::SetBoardTheme>) {
                page.board_theme = m.theme;
            } else if constexpr (std::is_same_v<M, sm::SetLanguage>) {
                page.language = page.selected_language = m.choice.language;
            } else if constexpr (std::is_same_v<M, sm::EnginePathChanged>) {
                page.engine_path_text = std::move(m.text);
            } else if constexpr (std::is_same_v<M, sm::ApiTokenChanged>) {
                page.token_text = std::move(m.text);
            } else if constexpr (std::is_same_v<M, sm::PdfPagesChanged>) {
                if (m.text.empty()) {
                    page.pdf_pages_text.assign(1, '0');
                } else if (parse_decimal<std::int32_t>(m.text, true)) {
                    page.pdf_pages_text = std::move(m.text);
                }
                return Task::none();
            } else if constexpr (std::is_same_v<M, sm::PuzzleCountChanged>) {
                if (m.text.empty()) {
                    page.puzzle_count_text.assign(1, '0');
                } else if (auto n = parse_decimal<std::uint64_t>(m.text, false)) {
                    page.puzzle_count_text = std::to_string(*n);
                    page.settings_status.clear();
                }
                return Task::none();
            } else if constexpr (std::is_same_v<M, sm::PgnPathChanged>) {
                page.pgn_path = std::move(m.text);
                return Task::none();
            } else if constexpr (std::is_same_v<M, sm::SelectEngineFile>) {
                return pick_engine_file();
            } else if constexpr (std::is_same_v<M, sm::SelectPgnDatabase>) {
                return pick_pgn_database();
            } else {
                // Saving the whole page comes with the settings page itself.
                return Task::none();
            }
            return merge_settings_task(page);
        },
        std::move(message));
}

}  // namespace velmora
