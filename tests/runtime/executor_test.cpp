/*
 * Checks that posted work runs on pool threads other than the caller's and has all run once the
 * executor's scope closes. Also checks that spawned threads see a stop on their stop_token,
 * whether the stop is requested through the returned handle or comes from the executor's
 * destruction.
 */
#include "runtime/executor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "support.h"

namespace velmora::runtime {
namespace {

TEST(Executor, RunsPostedWorkOnItsPoolAndFinishesItBeforeGoing) {
    const auto caller = std::this_thread::get_id();
    std::atomic<int> done{0};
    std::mutex mutex;
    std::set<std::thread::id> threads;
    {
        Executor executor;
        EXPECT_GE(executor.pool_size(), 2u);
        for (int i = 0; i < 200; ++i) {
            executor.post([&] {
                {
                    std::lock_guard lock(mutex);
                    threads.insert(std::this_thread::get_id());
                }
                ++done;
            });
        }
    }
    // This is read after the executor is destroyed, so 200 means every posted task ran before the
    // destructor returned.
    EXPECT_EQ(done, 200);
    EXPECT_FALSE(threads.contains(caller));
}

TEST(Executor, OwnThreadsStopOnRequestAndOnDestruction) {
    std::atomic<int> stopped{0};
    auto wait_for_stop = [&](std::stop_token token) {
        while (!token.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++stopped;
    };
    {
        Executor executor(2);
        auto first = executor.spawn(wait_for_stop);
        // This handle is dropped at once, so only the executor's destruction can stop this thread;
        // the final count of 2 checks that it did.
        executor.spawn(wait_for_stop);
        first.request_stop();
        EXPECT_TRUE(testing::poll_until([&] { return stopped == 1; }));
        for (int i = 0; i < 20; ++i) executor.spawn([](std::stop_token) {});  // finished ones are reaped
    }
    EXPECT_EQ(stopped, 2);
}

}  // namespace
}  // namespace velmora::runtime
