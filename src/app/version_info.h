#pragma once

#include <string>

namespace velmora {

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

}  // namespace velmora
