#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "app/message.h"
#include "board/history.h"
#include "chess/position.h"
#include "chess/san.h"
#include "chess/uci.h"
#include "runtime/channel.h"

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
