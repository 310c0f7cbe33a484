#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/process.h"

// What went wrong with an engine, told in the player's words; shared by the engine worker and the
// game review, which meet the same failures.
namespace velmora {

// Full sentences where the text has the room to wrap; brief words for the one line under the board.
enum class Wording { Full, Brief };

// Why the engine at `path` could not be started, from the errno of the failed start. Full: "The file
// ... does not exist.", "The file ... is not executable.", or the system's own words. Brief, without
// the path or a full stop: "no such file", "not executable".
std::string engine_start_failure(const std::string& path, int error, std::string_view system_text,
                                 Wording wording = Wording::Full);

// How an engine whose output has ended went, after up to `wait` for it to leave. Full: "exited (exit
// code 1)", "crashed (signal 11, Segmentation fault)", or "closed its output" for one still running.
// Brief: "exited (code 1)", "crashed (SIGSEGV)", "closed its output".
std::string engine_end(runtime::Child& child, Wording wording = Wording::Full,
                       std::chrono::milliseconds wait = std::chrono::milliseconds(500));

// A limit as the failure texts give it. Full: "7 seconds", "0.3 seconds"; brief: "7 s".
std::string seconds_text(std::chrono::milliseconds limit, Wording wording = Wording::Full);

// What else an engine that never gave the awaited answer wrote meanwhile, as a sentence that
// begins with a space; empty when it wrote nothing.
std::string other_output(std::size_t lines, std::size_t dropped_long_lines);

}  // namespace velmora
