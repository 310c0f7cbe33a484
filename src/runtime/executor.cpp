/*
 * Runs computation jobs on a fixed pool and gives waiting work its own threads. Pool threads take
 * jobs from a deque under mutex_ and sleep on ready_. Spawned jthreads sit in own_ under
 * own_mutex_, each with a flag it sets when its work is done. spawn() joins the finished ones.
 * Destruction stops and joins the own threads first, then sets closing_ so that the pool drains
 * the queue and exits.
 */
#include "runtime/executor.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace velmora::runtime {

Executor::Executor(unsigned threads) {
    // When hardware_concurrency() returns 0 (unknown), the pool gets 2 threads; with 8 it gets 8.
    if (threads == 0) threads = std::max(2u, std::thread::hardware_concurrency());
    pool_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) pool_.emplace_back([this] { run_pool(); });
}

Executor::~Executor() {
    std::list<Own> own;
    {
        std::lock_guard lock(own_mutex_);
        // Taking the list out first means the joins below run without holding own_mutex_.
        own.swap(own_);
    }
    for (auto& o : own) o.thread.request_stop();
    own.clear();  // jthread joins
    {
        std::lock_guard lock(mutex_);
        // Setting closing_ under mutex_ keeps a worker from missing the wake between its check and
        // its wait.
        closing_ = true;
    }
    ready_.notify_all();
    for (auto& t : pool_) t.join();
}

void Executor::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    ready_.notify_one();
}

std::stop_source Executor::spawn(std::function<void(std::stop_token)> work) {
    join_finished();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::jthread thread([w = std::move(work), done](std::stop_token token) mutable {
        w(std::move(token));
        // The captures are released before the flag is set, so reaping never waits on their
        // destruction.
        w = nullptr;  // whatever the work holds goes before the thread counts as finished
        done->store(true);
    });
    auto source = thread.get_stop_source();
    std::lock_guard lock(own_mutex_);
    own_.push_back(Own{std::move(thread), std::move(done)});
    return source;
}

void Executor::run_pool() {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return closing_ || !queue_.empty(); });
            // The queue can only be empty here when closing_ is set, so workers exit only after
            // every queued job has run.
            if (queue_.empty()) return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
    }
}

void Executor::join_finished() {
    std::list<Own> finished;
    {
        std::lock_guard lock(own_mutex_);
        for (auto it = own_.begin(); it != own_.end();) {
            auto next = std::next(it);
            // next is taken first because splice moves the node out of own_.
            if (it->done->load()) finished.splice(finished.end(), own_, it);
            it = next;
        }
    }
    finished.clear();  // each has returned from its work; joining only waits for its exit
}

}  // namespace velmora::runtime
