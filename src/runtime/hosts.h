#pragma once

#include <string_view>

// Where the program's requests go. Deployment values, kept in this one place: every function that
// makes a request takes its base URL as a parameter, so tests can point it at a local server.
namespace velmora::runtime::hosts {

inline constexpr std::string_view kUpdateServer = "https://velmora.example";    // /version.json
inline constexpr std::string_view kDownloadServer = "https://velmora.example";  // /downloads/...
inline constexpr std::string_view kLichess = "https://lichess.org";
inline constexpr std::string_view kExplorer = "https://explorer.lichess.ovh";
inline constexpr std::string_view kLichessDatabase = "https://database.lichess.org";
inline constexpr std::string_view kChessCom = "https://api.chess.com";

}  // namespace velmora::runtime::hosts
