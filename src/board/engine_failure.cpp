/*
 * Turns the ways an engine fails into text for the player, each function choosing between a full
 * sentence and a brief phrase by its Wording: a failed start from its errno, how an ended engine
 * left (exit code, signal, or still running), a time limit in seconds, and a count of other lines
 * it wrote. Counts go through a local helper that groups digits by thousands.
 */
#include "board/engine_failure.h"

#include <signal.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <fmt/format.h>

namespace velmora {

namespace {

// 1234567 as "1,234,567".
std::string grouped(std::size_t n) {
    std::string digits = std::to_string(n);
    // Commas go in from the right so earlier insert positions stay valid: "1234567" gets one at 4
    // ("1234,567"), then one at 1 ("1,234,567"), and the loop stops with one digit left.
    for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
    return digits;
}

}  // namespace

std::string engine_start_failure(const std::string& path, int error, std::string_view system_text,
                                 Wording wording) {
    const bool brief = wording == Wording::Brief;
    if (path.empty()) return brief ? "no engine file is set" : "No engine file is set.";
    switch (error) {
        case ENOENT:
            return brief ? "no such file" : fmt::format("The file {} does not exist.", path);
        case EACCES:
        case EPERM:
            return brief ? "not executable" : fmt::format("The file {} is not executable.", path);
        case ENOEXEC:
            return brief ? "not a program"
                         : fmt::format("The file {} is not a program this system runs.", path);
        default:
            break;
    }
    // Any other errno falls back to the system's own words; the full wording only adds a full
    // stop.
    return brief ? std::string(system_text) : fmt::format("{}.", system_text);
}

std::string engine_end(runtime::Child& child, Wording wording, std::chrono::milliseconds wait) {
    if (!child.wait_for_exit(wait)) return "closed its output";
    const bool brief = wording == Wording::Brief;
    if (const auto signal = child.exit_signal()) {
        if (!brief) return fmt::format("crashed (signal {}, {})", *signal, ::strsignal(*signal));
        const char* name = ::sigabbrev_np(*signal);
        return name ? fmt::format("crashed (SIG{})", name) : fmt::format("crashed (signal {})", *signal);
    }
    const int code = child.exit_code().value_or(0);
    return brief ? fmt::format("exited (code {})", code) : fmt::format("exited (exit code {})", code);
}

std::string seconds_text(std::chrono::milliseconds limit, Wording wording) {
    const double seconds = static_cast<double>(limit.count()) / 1000.0;
    if (wording == Wording::Brief) return fmt::format("{:g} s", seconds);
    // Only exactly one second is singular; {:g} drops trailing zeros, so 7000 ms gives "7 seconds"
    // and 300 ms "0.3 seconds".
    return fmt::format("{:g} {}", seconds, seconds == 1.0 ? "second" : "seconds");
}

std::string other_output(std::size_t lines, std::size_t dropped_long_lines) {
    std::string text;
    if (lines > 0)
        text += fmt::format(" It wrote {} other {}.", grouped(lines), lines == 1 ? "line" : "lines");
    if (dropped_long_lines > 0)
        text += fmt::format(" {} too long to read.", dropped_long_lines == 1
                                                         ? std::string("One line was")
                                                         : grouped(dropped_long_lines) + " lines were");
    return text;
}

}  // namespace velmora
