#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace velmora::test {

// The whole file; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Runs the scope in a fresh working folder that sees the real translation bundles, with HOME and
// XDG_DATA_HOME pointing into it, so nothing touches the user's files.
class Sandbox {
  public:
    Sandbox()
        : previous_(std::filesystem::current_path()),
          home_("HOME", (folder_.path() / "home").string()),
          data_("XDG_DATA_HOME", (folder_.path() / "data").string()) {
        std::filesystem::create_directories(folder_.path() / "home");
        std::filesystem::create_directory_symlink(
            std::filesystem::path(VELMORA_SOURCE_DIR) / "resources" / "translations",
            folder_.path() / "translations");
        std::filesystem::current_path(folder_.path());
    }
    ~Sandbox() { std::filesystem::current_path(previous_); }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::filesystem::path& path() const { return folder_.path(); }
    std::filesystem::path data_folder() const { return folder_.path() / "data" / "Velmora"; }

  private:
    TempFolder folder_;
    std::filesystem::path previous_;
    ScopedEnv home_;
    ScopedEnv data_;
};

}  // namespace velmora::test
