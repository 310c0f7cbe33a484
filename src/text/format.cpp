/*
 * Writes a byte count with its unit: 1536 gives "1.5 KB", and 1024 stays "1024 Bytes".
 */
#include "text/format.h"

#include <fmt/format.h>

namespace velmora {

std::string format_byte_size(std::uint64_t bytes) {
    if (bytes <= 1024) return fmt::format("{} Bytes", bytes);
    if (bytes <= 1048576) return fmt::format("{:.1f} KB", static_cast<float>(bytes) / 1024.0f);
    return fmt::format("{:.2f} MB", static_cast<float>(bytes) / 1048576.0f);
}

}  // namespace velmora
