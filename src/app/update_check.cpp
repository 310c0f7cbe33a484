/*
 * Reads the update server's version document and decides whether its release is newer than the
 * running one. check_for_update runs a blocking HTTP request with a stop token and parses the body
 * with read_version_info. Every path through it answers UpdateCheckFinished, and the answer
 * carries the document only when both the request and the parse succeed. on_update_check_finished
 * then compares the versions with is_newer_version and sets app.update_info, which choose_screen
 * in the view turns into the update banner.
 */
#include "app/update_check.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/message.h"
#include "app/version.h"
#include "runtime/http.h"
#include "settings/json_records.h"
#include "text/text.h"

namespace velmora {

// Static rather than in an anonymous namespace: nlohmann finds the readers by argument-dependent
// lookup in the records' namespace.

static void from_json(const nlohmann::json& j, Downloads& d) {
    using namespace json_records;
    // The count and each index follow the field order, which the array form of the document relies
    // on, so reordering these lines changes which array slot fills which field.
    const Fields f(j, 4);
    d.windows_x64 = json_records::text(f.required(0, "windows_x64"));
    d.windows_x86 = json_records::text(f.required(1, "windows_x86"));
    d.linux = json_records::text(f.required(2, "linux"));
    d.mac = json_records::text(f.required(3, "mac"));
}

static void from_json(const nlohmann::json& j, VersionInfo& v) {
    using namespace json_records;
    const Fields f(j, 3);
    v.latest_version = json_records::text(f.required(0, "latest_version"));
    v.force_update = boolean(f.required(1, "force_update"));
    // The nested object goes through the Downloads reader above.
    v.downloads = f.required(2, "downloads").get<Downloads>();
}

namespace {

// The parts of "4.10.0" without leading zeros, or nothing when the text is not dotted digits.
std::optional<std::vector<std::string_view>> version_parts(std::string_view version) {
    std::vector<std::string_view> parts = text::split(version, '.');
    for (std::string_view& part : parts) {
        // An empty part or any non-digit character makes the whole text unreadable.
        if (part.empty() || part.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        // Leading zeros go but the last digit always stays, because the offset is capped at
        // size-1: "007" becomes "7" and "000" becomes "0".
        part.remove_prefix(std::min(part.find_first_not_of('0'), part.size() - 1));
    }
    return parts;
}

// Compares two numbers written without leading zeros, however long.
int compare_numbers(std::string_view a, std::string_view b) {
    // With no leading zeros, the longer digit string is the larger number, so "10" beats "9" with
    // no conversion and no overflow on long parts.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // At equal length, character order matches numeric order.
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace

std::variant<VersionInfo, std::string> read_version_info(std::string_view text) {
    return json_records::read_as<VersionInfo>(text);
}

bool is_newer_version(std::string_view remote, std::string_view running) {
    const auto theirs = version_parts(remote);
    const auto ours = version_parts(running);
    // If either side is unreadable, no update is offered.
    if (!theirs || !ours) return false;
    const std::size_t count = std::max(theirs->size(), ours->size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view a = i < theirs->size() ? (*theirs)[i] : "0";
        const std::string_view b = i < ours->size() ? (*ours)[i] : "0";
        if (const int order = compare_numbers(a, b); order != 0) return order > 0;
    }
    // All parts are equal, so the same version is not newer.
    return false;
}

runtime::Task<Message> check_for_update(std::string base_url) {
    return Task::blocking(
        [base = std::move(base_url)](std::stop_token stop) -> Message {
            // Adding the current second as a query parameter makes each request's URL distinct, so
            // a cache along the way cannot serve an older answer.
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
            const auto response =
                runtime::http::get(fmt::format("{}/version.json?t={}", base, seconds), {}, stop);
            if (!response.ok()) {
                // A request stopped through the token is not printed as an error.
                if (!response.cancelled) fmt::print("Request Error: {}\n", response.error);
                return msg::UpdateCheckFinished{};
            }
            auto read = read_version_info(response.body);
            if (const auto* error = std::get_if<std::string>(&read)) {
                fmt::print("JSON Parsing Error: {}\n", *error);
                return msg::UpdateCheckFinished{};
            }
            return msg::UpdateCheckFinished{std::get<VersionInfo>(std::move(read))};
        },
        msg::UpdateCheckFinished{});
}

void on_update_check_finished(App& app, const std::optional<VersionInfo>& info) {
    // A failed check leaves the state as it was.
    if (!info) return;
    fmt::print("Checking update: Current={}, Remote={}\n", kRunningVersion, info->latest_version);
    // Only a newer release changes anything: a banner once up stays, whatever answers later.
    if (is_newer_version(info->latest_version, kRunningVersion)) app.update_info = info;
}

}  // namespace velmora
