#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace velmora {

inline constexpr std::string_view kRunningVersion = "4.5.0";

// Download links of a release; only `windows_x64` is used.
struct Downloads {
    std::string windows_x64;
    std::string windows_x86;
    std::string linux;
    std::string mac;

    bool operator==(const Downloads&) const = default;
};

// The update server's version document.
struct VersionInfo {
    std::string latest_version;
    bool force_update = false;
    Downloads downloads;

    bool operator==(const VersionInfo&) const = default;
};

// The version document in the update server's answer, or why it does not read: every key is
// required, a key may not occur twice, and an array of the values in field order also reads.
std::variant<VersionInfo, std::string> read_version_info(std::string_view text);

}  // namespace velmora
