#pragma once

#include <chrono>
#include <thread>

#include "support/temp_folder.h"

namespace velmora::runtime::testing {

// Polls `pred` until it holds or `timeout` passes; for waits that no message reports.
template <class Pred>
bool poll_until(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace velmora::runtime::testing
