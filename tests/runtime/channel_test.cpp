#include "runtime/channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support.h"

namespace velmora::runtime {
namespace {

using namespace std::chrono_literals;
using testing::poll_until;

TEST(Channel, BlockedSendWakesWhenTheReceiverTakesOne) {
    auto [tx, rx] = make_channel<int>(1);
    ASSERT_TRUE(tx.send(1));
    std::atomic<bool> sent{false};
    std::thread sender([&, tx = tx] { sent = tx.send(2); });

    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(sent);  // still waiting for room
    EXPECT_EQ(rx.recv(), 1);
    EXPECT_EQ(rx.recv_for(10s), 2);
    sender.join();
    EXPECT_TRUE(sent);
}

TEST(Channel, TrySendRefusesWhenFullAndKeepsOrder) {
    auto [tx, rx] = make_channel<std::string>(2);
    EXPECT_TRUE(tx.try_send("FEN 1"));
    EXPECT_TRUE(tx.try_send("STOP"));
    EXPECT_FALSE(tx.try_send("dropped"));
    EXPECT_EQ(rx.try_recv(), "FEN 1");
    EXPECT_TRUE(tx.try_send("EXIT"));
    EXPECT_EQ(rx.try_recv(), "STOP");
    EXPECT_EQ(rx.try_recv(), "EXIT");
    EXPECT_EQ(rx.try_recv(), std::nullopt);
}

TEST(Channel, TimedReceiveGivesNothingWhenNothingCame) {
    auto [tx, rx] = make_channel<int>(4);
    EXPECT_EQ(rx.recv_for(5ms), std::nullopt);
    EXPECT_FALSE(rx.closed());  // a sender is still there
}

TEST(Channel, ClosesForTheReceiverWhenTheLastSenderGoes) {
    auto [tx, rx] = make_channel<int>(4);
    {
        auto copy = tx;
        ASSERT_TRUE(copy.send(7));
        tx = Sender<int>();
    }
    EXPECT_FALSE(rx.closed());  // 7 is still waiting
    EXPECT_EQ(rx.recv(), 7);
    EXPECT_TRUE(rx.closed());
    EXPECT_EQ(rx.recv(), std::nullopt);  // returns instead of waiting forever
}

TEST(Channel, ClosesForSendersWhenTheReceiverGoes) {
    auto [tx, rx] = make_channel<int>(1);
    ASSERT_TRUE(tx.send(1));
    std::atomic<int> blocked_result{-1};
    std::thread sender([&, tx = tx] { blocked_result = tx.send(2) ? 1 : 0; });
    std::this_thread::sleep_for(10ms);
    { auto gone = std::move(rx); }
    sender.join();  // woken by the receiver's end
    EXPECT_EQ(blocked_result, 0);
    EXPECT_TRUE(tx.closed());
    EXPECT_FALSE(tx.send(3));
    EXPECT_FALSE(tx.try_send(4));
}

TEST(Channel, SendersCompareByTheQueueTheyFeed) {
    auto [a, ra] = make_channel<int>(1);
    auto [b, rb] = make_channel<int>(1);
    Sender<int> copy = a;
    EXPECT_EQ(copy, a);
    EXPECT_FALSE(copy == b);
    EXPECT_FALSE(Sender<int>() == a);
    EXPECT_FALSE(Sender<int>().send(1));
}

TEST(Channel, ManySendersManyReceiversLoseNothing) {
    auto [tx, rx] = make_channel<int>(8);
    constexpr int kSenders = 4, kEach = 2000;
    std::vector<std::thread> threads;
    for (int s = 0; s < kSenders; ++s) {
        threads.emplace_back([tx = tx, s] {
            for (int i = 0; i < kEach; ++i) tx.send(s * kEach + i);
        });
    }
    tx = Sender<int>();
    long long sum = 0;
    int count = 0;
    while (auto v = rx.recv()) {
        sum += *v;
        ++count;
    }
    for (auto& t : threads) t.join();
    const long long n = kSenders * kEach;
    EXPECT_EQ(count, n);
    EXPECT_EQ(sum, n * (n - 1) / 2);
}

}  // namespace
}  // namespace velmora::runtime
