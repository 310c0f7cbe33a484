#pragma once

#include <string>
#include <string_view>

namespace velmora::runtime {

// The text as one URL path segment or query value: every byte but the unreserved ones
// (A-Z, a-z, 0-9, "-", ".", "_", "~") and those in `kept` written as "%XX".
std::string percent_encode(std::string_view text, std::string_view kept = {});

}  // namespace velmora::runtime
