#pragma once

// What the benchmark programs share: a scratch run folder, a booted App and timings.

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/app.h"
#include "app/boot.h"
#include "settings/config.h"

namespace velmora::bench {

// A folder of the benchmark's own, the working folder while it lives: HOME and XDG_DATA_HOME point
// into it, so settings and data never touch the user's, and it holds an engine file. Removed at the
// end.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        ::setenv("HOME", path_.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (path_ / "data").c_str(), 1);
        std::ofstream(engine()) << "#!/bin/sh\n";
        std::filesystem::current_path(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path engine() const { return path_ / "engine"; }

    // Makes `folder` (pieces/, translations/, ...) readable under `name`, as in the run folder.
    void link(const std::filesystem::path& folder, const std::string& name) const {
        std::error_code ec;
        std::filesystem::create_directory_symlink(std::filesystem::absolute(folder), path_ / name, ec);
    }

  private:
    std::filesystem::path path_;
};

// The App the program boots with the default settings and the scratch engine, in analysis mode.
inline App booted_app(const ScratchFolder& scratch, TessaroConfig config = default_settings()) {
    config.engine_path = scratch.engine().string();
    App app = boot(true, config);
    app.mode = BoardMode::Analysis;
    return app;
}

// The value at fraction p (0.5 the median, 0.99 the 99th percentile) of the timings.
inline double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// Milliseconds of each of `count` calls of f(i); between(i) runs after each call, untimed.
template <class F, class Between>
std::vector<double> time_each(int count, F f, Between between) {
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f(i);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        between(i);
    }
    return ms;
}

template <class F>
std::vector<double> time_each(int count, F f) {
    return time_each(count, std::move(f), [](int) {});
}

}  // namespace velmora::bench
