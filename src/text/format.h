#pragma once

// Quantities as the program's pages write them. In the program's namespace rather than `text`: the
// views that include it call the widget `text` unqualified.

#include <cstdint>
#include <string>

namespace velmora {

// "{} Bytes" up to 1,024, "{:.1} KB" up to 1,048,576, "{:.2} MB" above.
std::string format_byte_size(std::uint64_t bytes);

}  // namespace velmora
