#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::runtime {

// SHA-256 over bytes given piece by piece.
class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::string_view bytes);
    // The digest of everything given, as 64 lower-case hexadecimal digits; the object is then spent.
    std::string hex_digest();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The digest of a whole regular file, or nothing when it cannot be read.
std::optional<std::string> sha256_file(const std::filesystem::path& path);

}  // namespace velmora::runtime
