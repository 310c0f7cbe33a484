#include "app/update_check.h"

#include <nlohmann/json.hpp>

#include "settings/json_records.h"

namespace velmora {

// Static rather than in an anonymous namespace: nlohmann finds the readers by argument-dependent
// lookup in the records' namespace.

static void from_json(const nlohmann::json& j, Downloads& d) {
    using namespace json_records;
    const Fields f(j, 4);
    d.windows_x64 = text(f.required(0, "windows_x64"));
    d.windows_x86 = text(f.required(1, "windows_x86"));
    d.linux = text(f.required(2, "linux"));
    d.mac = text(f.required(3, "mac"));
}

static void from_json(const nlohmann::json& j, VersionInfo& v) {
    using namespace json_records;
    const Fields f(j, 3);
    v.latest_version = text(f.required(0, "latest_version"));
    v.force_update = boolean(f.required(1, "force_update"));
    v.downloads = f.required(2, "downloads").get<Downloads>();
}

std::variant<VersionInfo, std::string> read_version_info(std::string_view text) {
    return json_records::read_as<VersionInfo>(text);
}

}  // namespace velmora
