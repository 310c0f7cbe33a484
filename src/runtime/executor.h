#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace velmora::runtime {

// A pool of worker threads for computation, plus threads of their own for work that waits on the
// outside (blocking jobs, streams, subscription workers), so waiting never holds a pool thread.
class Executor {
  public:
    // 0 picks the hardware concurrency, at least 2.
    explicit Executor(unsigned threads = 0);
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;
    // Runs the jobs still queued, asks every own thread to stop and joins them all.
    ~Executor();

    // Runs `work` on a pool thread, never on the caller's.
    void post(std::function<void()> work);
    // Runs `work` on a new thread; the returned source stops it (the destructor stops it too).
    // Finished threads are joined on later calls, so the caller never waits for one.
    std::stop_source spawn(std::function<void(std::stop_token)> work);

    std::size_t pool_size() const { return pool_.size(); }

  private:
    struct Own {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void run_pool();
    void join_finished();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
    bool closing_ = false;
    std::vector<std::thread> pool_;

    std::mutex own_mutex_;
    std::list<Own> own_;
};

}  // namespace velmora::runtime
