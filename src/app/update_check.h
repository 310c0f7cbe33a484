#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/version_info.h"
#include "runtime/task.h"

namespace velmora {

struct App;
struct Message;

// The version document in the update server's answer, or why it does not read: every key is
// required, a key may not occur twice, and an array of the values in field order also reads.
std::variant<VersionInfo, std::string> read_version_info(std::string_view text);

// Versions compare as dot-separated decimal numbers, a missing part counting as 0 (4.10.0 is newer
// than 4.5.0, and so is 4.5.0.1). A text that is not dotted digits is never newer.
bool is_newer_version(std::string_view remote, std::string_view running);

// The job that asks the update server at `base_url` for its version document; it answers
// UpdateCheckFinished, without a document on any failure (printed on standard output).
runtime::Task<Message> check_for_update(std::string base_url);

// A newer release puts the update banner up for the rest of the run; any other answer changes nothing.
void on_update_check_finished(App& app, const std::optional<VersionInfo>& info);

}  // namespace velmora
