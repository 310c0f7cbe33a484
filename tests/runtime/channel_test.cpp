/*
 * Tests the bounded channel from make_channel: a Sender and a Receiver sharing one queue of fixed
 * capacity. The tests cover blocking and non-blocking send and receive, closing once every sender
 * or the receiver is gone, close_and_take, sender equality, stop tokens that end waits, and
 * tickets that fix the order in which sends enter. Several tests run a second thread and sleep
 * briefly so that it reaches its blocking call before the main thread acts.
 */
#include "runtime/channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stop_token>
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
    // The thread holds its own copy of the sender. With capacity 1 already used, this send blocks.
    std::thread sender([&, tx = tx] { sent = tx.send(2); });

    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(sent);  // still waiting for room
    EXPECT_EQ(rx.recv(), 1);
    // A long timeout lets the woken sender finish its send without making the test
    // timing-sensitive.
    EXPECT_EQ(rx.recv_for(10s), 2);
    sender.join();
    EXPECT_TRUE(sent);
}

TEST(Channel, TrySendRefusesWhenFullAndKeepsOrder) {
    auto [tx, rx] = make_channel<std::string>(2);
    EXPECT_TRUE(tx.try_send("FEN 1"));
    EXPECT_TRUE(tx.try_send("STOP"));
    // Capacity 2 is full after two values, so try_send refuses instead of blocking and nothing is
    // queued.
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
        // Resetting tx leaves copy as the only sender, so when copy leaves this scope no sender
        // remains.
        tx = Sender<int>();
    }
    EXPECT_FALSE(rx.closed());  // 7 is still waiting
    EXPECT_EQ(rx.recv(), 7);
    // closed becomes true only once the queue is empty as well as without senders.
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

// Every send either made it into what the closing receiver took, or failed: none is lost.
TEST(Channel, ClosingAndTakingLosesNoAcceptedValue) {
    for (int trial = 0; trial < 50; ++trial) {
        // Capacity 100 and 1000 sends keep the sender running, often blocked, when close_and_take
        // is called.
        auto [tx, rx] = make_channel<int>(100);
        std::vector<int> accepted;
        std::thread sender([&, tx = tx] {
            for (int i = 0; i < 1000; ++i) {
                if (tx.send(i)) accepted.push_back(i);
            }
        });
        std::vector<int> taken;
        while (taken.size() < 20) {
            if (auto v = rx.recv()) taken.push_back(*v);
        }
        // close_and_take returns what is still queued. Together with the 20 already taken, it must
        // equal exactly the values whose send returned true, in order.
        for (int v : rx.close_and_take()) taken.push_back(v);
        sender.join();
        EXPECT_EQ(taken, accepted);
        EXPECT_TRUE(tx.closed());
    }
}

TEST(Channel, SendersCompareByTheQueueTheyFeed) {
    auto [a, ra] = make_channel<int>(1);
    auto [b, rb] = make_channel<int>(1);
    Sender<int> copy = a;
    EXPECT_EQ(copy, a);
    EXPECT_FALSE(copy == b);
    // A default-constructed Sender feeds no queue, so it equals no real sender and its send fails.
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
    // Dropping this sender leaves only the threads' copies, so the loop below ends once all four
    // threads finish and the queue drains.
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
    // Values 0 to 7999 arrive once each: count 8000 and sum 8000 × 7999 / 2 = 31996000.
    EXPECT_EQ(sum, n * (n - 1) / 2);
}

TEST(Channel, WaitsEndOnAStopRequest) {
    auto [tx, rx] = make_channel<int>(1);
    struct Case {
        const char* name;
        std::function<bool(std::stop_token)> wait;  // true: it gave nothing back
    };
    const Case cases[] = {
        {"receive", [&rx = rx](std::stop_token s) { return !rx.recv(s); }},
        {"timed receive", [&rx = rx](std::stop_token s) { return !rx.recv_for(std::chrono::minutes(5), s); }},
        {"send into a full queue", [&, tx = tx](std::stop_token s) { return tx.send(1) && !tx.send(2, s); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::stop_source stop;
        std::atomic<bool> gave_nothing{false};
        std::atomic<bool> returned{false};
        std::thread waiter([&] {
            gave_nothing = c.wait(stop.get_token());
            returned = true;
        });
        std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(returned);  // a sender is alive: only the stop request can end the wait
        stop.request_stop();
        waiter.join();
        EXPECT_TRUE(gave_nothing);
        // Empties anything a case queued, such as the send case's first value, before the next
        // case runs.
        while (rx.try_recv()) {
        }
    }
    // The main pair's sender is still held, so the stop requests ended the waits without closing
    // the channel.
    EXPECT_FALSE(rx.closed());
}

TEST(Channel, TicketedSendsEnterInTheOrderTheTicketsWereTaken) {
    auto [tx, rx] = make_channel<std::string>(10);
    const Ticket<std::string> first = tx.reserve();
    const Ticket<std::string> second = tx.reserve();
    std::atomic<bool> second_sent{false};
    // This ticket was reserved second, so its send waits until the first ticket's value has
    // entered.
    std::thread late([&, tx = tx] { second_sent = tx.send(second, "second"); });
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(rx.try_recv(), std::nullopt);  // the second waits for the first
    EXPECT_FALSE(tx.try_send("offered"));    // so does a send that never waits: it is refused
    EXPECT_TRUE(tx.send(first, "first"));
    late.join();
    EXPECT_TRUE(second_sent);
    EXPECT_EQ(rx.try_recv(), "first");
    EXPECT_EQ(rx.try_recv(), "second");

    EXPECT_FALSE(tx.send(first, "again"));                 // a ticket serves one value
    { const Ticket<std::string> dropped = tx.reserve(); }  // gives its place up
    // With the abandoned ticket gone, nothing is ahead of this send, so try_send enters at once.
    EXPECT_TRUE(tx.try_send("now"));
    const Ticket<std::string> after = tx.reserve();
    auto [other, other_rx] = make_channel<std::string>(1);
    EXPECT_FALSE(other.send(after, "elsewhere"));  // a ticket of another queue
    EXPECT_TRUE(tx.send(after, "after"));
    EXPECT_EQ(rx.try_recv(), "now");
    EXPECT_EQ(rx.try_recv(), "after");
}

}  // namespace
}  // namespace velmora::runtime
