#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "settings/json_records.h"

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

// Every key is required; duplicate keys are the parser's concern (json_records::parse_strict).
inline void from_json(const nlohmann::json& j, Downloads& d) {
    using namespace json_records;
    const Fields f(j, 4);
    d.windows_x64 = text(f.required(0, "windows_x64"));
    d.windows_x86 = text(f.required(1, "windows_x86"));
    d.linux = text(f.required(2, "linux"));
    d.mac = text(f.required(3, "mac"));
}

inline void from_json(const nlohmann::json& j, VersionInfo& v) {
    using namespace json_records;
    const Fields f(j, 3);
    v.latest_version = text(f.required(0, "latest_version"));
    v.force_update = boolean(f.required(1, "force_update"));
    v.downloads = f.required(2, "downloads").get<Downloads>();
}

inline void to_json(nlohmann::ordered_json& j, const Downloads& d) {
    j = {{"windows_x64", d.windows_x64}, {"windows_x86", d.windows_x86}, {"linux", d.linux}, {"mac", d.mac}};
}

inline void to_json(nlohmann::ordered_json& j, const VersionInfo& v) {
    j = {{"latest_version", v.latest_version}, {"force_update", v.force_update}, {"downloads", v.downloads}};
}

}  // namespace velmora
