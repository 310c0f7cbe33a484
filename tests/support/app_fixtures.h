#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "app/boot.h"
#include "app/message.h"
#include "app/subscription.h"
#include "app/update.h"
#include "board/history.h"
#include "chess/position.h"
#include "chess/san.h"
#include "chess/uci.h"
#include "runtime/channel.h"
#include "runtime/headless.h"
#include "settings/config.h"
#include "support/temp_folder.h"
#include "support/window_size.h"

namespace velmora::test {

inline chess::Position position(const std::string& fen) {
    auto result = chess::Position::from_fen(fen);
    EXPECT_TRUE(result) << fen;
    return result ? *result.position : chess::Position::startpos();
}

// Every text waiting in `receiver` (the commands sent to an engine), oldest first.
inline std::vector<std::string> drain(runtime::Receiver<std::string>& receiver) {
    std::vector<std::string> out;
    while (auto text = receiver.try_recv()) out.push_back(std::move(*text));
    return out;
}

// The position after the moves, given in SAN, from the start position.
inline chess::Position after_san(std::initializer_list<const char*> sans) {
    chess::Position pos;
    for (const char* san : sans) {
        const auto move = chess::parse_san(pos, san);
        EXPECT_TRUE(move) << san;
        if (move) pos.make_move(*move);
    }
    return pos;
}

// The position after the moves, given as UCI text, from `fen`.
inline chess::Position after_uci(const std::vector<const char*>& ucis,
                                 const std::string& fen = std::string(chess::Position::kStartFen)) {
    chess::Position pos = position(fen);
    for (const char* uci : ucis) {
        const auto move = chess::parse_uci(pos, uci);
        EXPECT_TRUE(move) << uci;
        if (move) pos.make_move(*move);
    }
    return pos;
}

// Where with_engine_file puts the engine file.
inline std::filesystem::path engine_file(const Sandbox& sandbox) {
    return sandbox.path() / "engine";
}

// `config` naming an engine file in the sandbox, so that the main layout shows rather than the
// engine dialog. The file is written once; a test may put an engine of its own there first.
inline TessaroConfig with_engine_file(const Sandbox& sandbox, TessaroConfig config = default_settings()) {
    const auto engine = engine_file(sandbox);
    if (!std::filesystem::exists(engine)) write_file(engine, "#!/bin/sh\n");
    config.engine_path = engine.string();
    return config;
}

// The program as it boots from `config` with an engine file (see with_engine_file).
inline App booted_app(const Sandbox& sandbox, TessaroConfig config = default_settings(),
                      bool puzzle_db_exists = true) {
    return boot(puzzle_db_exists, with_engine_file(sandbox, std::move(config)));
}

// The same in a window of `size`.
inline App booted_app(const Sandbox& sandbox, WindowSize size, TessaroConfig config = default_settings()) {
    config.window_width = size.width;
    config.window_height = size.height;
    return booted_app(sandbox, std::move(config));
}

using Runner = runtime::HeadlessRunner<App, Message>;

// The program's loop over `app` without a window, settled once as the window does before it shows
// (which lists its subscriptions).
inline std::unique_ptr<Runner> headless(App app, Runner::Functions fns = {update, subscription}) {
    auto r = std::make_unique<Runner>(std::move(app), std::move(fns));
    r->settle();
    return r;
}

// Runs the jobs of a task (batches and deferred tasks included) and gives their messages, and
// those of ready messages, in order.
inline std::vector<Message> run_jobs(Task task) {
    std::vector<Message> out;
    if (auto* job = std::get_if<Task::Job>(&task.kind())) out.push_back(job->work(std::stop_token{}));
    if (auto* ready = std::get_if<Task::Ready>(&task.kind())) out.push_back(std::move(ready->msg));
    if (auto* deferred = std::get_if<Task::Deferred>(&task.kind())) return run_jobs(deferred->build());
    if (auto* batch = std::get_if<Task::Batch>(&task.kind())) {
        for (auto& t : batch->tasks) {
            for (auto& m : run_jobs(std::move(t))) out.push_back(std::move(m));
        }
    }
    return out;
}

// Success while the move history's stacks agree; else the fault, as history_fault tells it.
inline ::testing::AssertionResult history_consistent(const App& app) {
    if (const auto fault = history_fault(app)) return ::testing::AssertionFailure() << *fault;
    return ::testing::AssertionSuccess();
}

template <class M>
bool delivers_only(Task task) {
    const auto messages = run_jobs(std::move(task));
    return messages.size() == 1 && std::holds_alternative<M>(messages[0]);
}

}  // namespace velmora::test
