#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

namespace velmora::test {

// Runs `work` on a thread of its own, requests its stop after `head_start` and waits up to `bound`
// for it to return. Its result, or nothing when it did not return in time (the thread is then left
// running, so a job that never looks at its token fails the test instead of hanging it). The bound
// is generous: what the caller checks is that the work returns once stopped, not how fast.
template <class R>
std::optional<R> result_once_stopped(std::function<R(std::stop_token)> work,
                                     std::chrono::milliseconds head_start = std::chrono::milliseconds(100),
                                     std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<R> result;
        std::stop_source stop;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, work = std::move(work)] {
        R result = work(shared->stop.get_token());
        std::lock_guard lock(shared->mutex);
        shared->result.emplace(std::move(result));
        shared->done.notify_all();
    }).detach();
    std::this_thread::sleep_for(head_start);
    shared->stop.request_stop();
    std::unique_lock lock(shared->mutex);
    shared->done.wait_for(lock, bound, [&] { return shared->result.has_value(); });
    return std::move(shared->result);
}

// Runs `work` (a loop's shutdown, say) on a thread of its own; true when it returned within the
// generous `bound`. When it did not, the thread is left running and the caller must not destroy
// what it works on.
inline bool returns_within(std::function<void()> work,
                           std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        bool returned = false;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, work = std::move(work)] {
        work();
        std::lock_guard lock(shared->mutex);
        shared->returned = true;
        shared->done.notify_all();
    }).detach();
    std::unique_lock lock(shared->mutex);
    return shared->done.wait_for(lock, bound, [&] { return shared->returned; });
}

}  // namespace velmora::test
