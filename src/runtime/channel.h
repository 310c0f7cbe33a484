#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <utility>

namespace velmora::runtime {

template <class T>
class Sender;
template <class T>
class Receiver;
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity);

namespace detail {

template <class T>
struct ChannelState {
    explicit ChannelState(std::size_t cap) : capacity(cap == 0 ? 1 : cap) {}

    // With the lock held: turn `t` is over (its value went in, was refused, or was given up), so
    // the next turn may send.
    void end_turn(std::uint64_t t) {
        if (t != serving) {
            given_up.insert(t);
            return;
        }
        ++serving;
        while (!given_up.empty() && *given_up.begin() == serving) {
            given_up.erase(given_up.begin());
            ++serving;
        }
    }

    std::mutex mutex;
    std::condition_variable_any not_empty;
    std::condition_variable_any not_full;  // also: the turn to send has moved on
    std::deque<T> items;
    std::size_t capacity;
    std::size_t senders = 0;
    bool receiver_alive = true;
    std::uint64_t issued = 0;          // turns handed out
    std::uint64_t serving = 0;         // the turn whose value goes in next
    std::set<std::uint64_t> given_up;  // later turns that ended before their predecessors
};

template <class T>
struct TicketState {
    TicketState(std::shared_ptr<ChannelState<T>> c, std::uint64_t t) : channel(std::move(c)), turn(t) {}
    TicketState(const TicketState&) = delete;
    TicketState& operator=(const TicketState&) = delete;
    ~TicketState() {
        {
            std::lock_guard lock(channel->mutex);
            if (used) return;
            channel->end_turn(turn);
        }
        channel->not_full.notify_all();
    }

    std::shared_ptr<ChannelState<T>> channel;
    std::uint64_t turn;
    bool used = false;  // guarded by the channel's mutex
};

}  // namespace detail

// A place in a channel's send order, taken when the send is decided (on the main thread, inside
// `update`) and used later from any thread. Values sent with tickets enter the queue in the
// order the tickets were taken, whichever thread gets to send first; plain sends take their
// ticket when they are called. A ticket serves one value; one dropped unused gives up its place.
template <class T>
class Ticket {
  public:
    Ticket() = default;

  private:
    friend class Sender<T>;
    explicit Ticket(std::shared_ptr<detail::TicketState<T>> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::TicketState<T>> state_;
};

// The sending end of a bounded queue. Copies share the queue; the queue closes for the receiver
// when the last copy is gone. Two senders are equal when they feed the same queue.
template <class T>
class Sender {
  public:
    Sender() = default;
    Sender(const Sender& other) : state_(other.state_) { attach(); }
    Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
    Sender& operator=(Sender other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~Sender() { detach(); }

    // Takes the next place in the send order (see Ticket).
    Ticket<T> reserve() const {
        if (!state_) return {};
        std::lock_guard lock(state_->mutex);
        return Ticket<T>(std::make_shared<detail::TicketState<T>>(state_, state_->issued++));
    }

    // Waits for its turn and for room; false when the receiver is gone or `stop` was requested
    // first (the value is dropped).
    bool send(T value, std::stop_token stop = {}) const { return send(reserve(), std::move(value), stop); }

    // The same, in the place `ticket` holds. False for a ticket of another queue or one already used.
    bool send(const Ticket<T>& ticket, T value, std::stop_token stop = {}) const {
        if (!state_ || !ticket.state_ || ticket.state_->channel != state_) return false;
        auto& s = *state_;
        const std::uint64_t turn = ticket.state_->turn;
        bool sent = false;
        {
            std::unique_lock lock(s.mutex);
            if (ticket.state_->used) return false;
            ticket.state_->used = true;
            s.not_full.wait(lock, stop, [&] {
                return !s.receiver_alive || (s.serving == turn && s.items.size() < s.capacity);
            });
            if (s.receiver_alive && s.serving == turn && s.items.size() < s.capacity) {
                s.items.push_back(std::move(value));
                sent = true;
            }
            s.end_turn(turn);
        }
        s.not_full.notify_all();
        if (sent) s.not_empty.notify_one();
        return sent;
    }

    // Never waits; false when the queue is full, an earlier send is still waiting for its turn,
    // or the receiver is gone.
    bool try_send(T value) const {
        if (!state_) return false;
        std::unique_lock lock(state_->mutex);
        auto& s = *state_;
        if (!s.receiver_alive || s.items.size() >= s.capacity || s.serving != s.issued) return false;
        s.items.push_back(std::move(value));
        ++s.issued;
        ++s.serving;
        lock.unlock();
        s.not_empty.notify_one();
        return true;
    }

    // True once the receiver is gone.
    bool closed() const {
        if (!state_) return true;
        std::lock_guard lock(state_->mutex);
        return !state_->receiver_alive;
    }

    bool operator==(const Sender& other) const { return state_ == other.state_; }

  private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> make_channel(std::size_t);

    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) { attach(); }

    void attach() {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        ++state_->senders;
    }
    void detach() {
        if (!state_) return;
        bool last = false;
        {
            std::lock_guard lock(state_->mutex);
            last = --state_->senders == 0;
        }
        if (last) state_->not_empty.notify_all();
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

// The receiving end; it is not copyable. Dropping it closes the queue for every sender.
template <class T>
class Receiver {
  public:
    Receiver() = default;
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            close();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { close(); }

    // Waits for a value; absent once the queue is empty and every sender is gone, or once `stop`
    // is requested.
    std::optional<T> recv(std::stop_token stop = {}) {
        if (!state_) return std::nullopt;
        std::unique_lock lock(state_->mutex);
        state_->not_empty.wait(lock, stop, [&] { return ready(); });
        return take(lock);
    }

    // Waits at most `timeout`; absent on time-out, on a stop request, or when closed (see closed()).
    template <class Rep, class Period>
    std::optional<T> recv_for(std::chrono::duration<Rep, Period> timeout, std::stop_token stop = {}) {
        if (!state_) return std::nullopt;
        std::unique_lock lock(state_->mutex);
        state_->not_empty.wait_for(lock, stop, timeout, [&] { return ready(); });
        return take(lock);
    }

    std::optional<T> try_recv() {
        if (!state_) return std::nullopt;
        std::unique_lock lock(state_->mutex);
        return take(lock);
    }

    // True when nothing is waiting and no sender is left, so nothing can arrive any more.
    bool closed() const {
        if (!state_) return true;
        std::lock_guard lock(state_->mutex);
        return state_->items.empty() && state_->senders == 0;
    }

    // Closes the queue and gives what was still in it: every send either made it into these values
    // or fails.
    std::deque<T> close_and_take() {
        std::deque<T> left;
        if (!state_) return left;
        {
            std::lock_guard lock(state_->mutex);
            state_->receiver_alive = false;
            left.swap(state_->items);
        }
        state_->not_full.notify_all();
        state_.reset();
        return left;
    }

  private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> make_channel(std::size_t);

    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

    bool ready() const { return !state_->items.empty() || state_->senders == 0; }

    std::optional<T> take(std::unique_lock<std::mutex>& lock) {
        if (state_->items.empty()) return std::nullopt;
        std::optional<T> value(std::move(state_->items.front()));
        state_->items.pop_front();
        lock.unlock();
        state_->not_full.notify_all();  // senders wait for their own turn: wake them all
        return value;
    }

    void close() {
        if (!state_) return;
        std::deque<T> dropped;
        {
            std::lock_guard lock(state_->mutex);
            state_->receiver_alive = false;
            dropped.swap(state_->items);
        }
        state_->not_full.notify_all();
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

// A bounded queue holding at most `capacity` values (at least 1).
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity) {
    auto state = std::make_shared<detail::ChannelState<T>>(capacity);
    return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace velmora::runtime
