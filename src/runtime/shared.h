#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>

namespace velmora::runtime {

// A value behind a shared, never-changed pointer: copies share it, so a state record holding big
// collections (games, puzzles, tables) copies and compares in constant time while they stay
// unchanged. Reading goes through the value's own const functions; changing goes through edit(),
// which first copies the value when another holder shares it. Holders on other threads therefore
// only ever see a value nobody changes.
template <class T>
class Shared {
  public:
    using value_type = typename T::value_type;
    using const_iterator = typename T::const_iterator;
    using iterator = const_iterator;

    Shared() = default;
    Shared(T value) : value_(std::make_shared<T>(std::move(value))) {}  // NOLINT: a plain value converts
    Shared(std::initializer_list<value_type> items) : Shared(T(items)) {}

    const T& get() const { return value_ ? *value_ : nothing(); }
    const T& operator*() const { return get(); }
    const T* operator->() const { return &get(); }
    operator const T&() const { return get(); }  // NOLINT: reads as the value

    // The value to change, no longer shared with any other holder.
    T& edit() {
        if (!value_) {
            value_ = std::make_shared<T>();
        } else if (value_.use_count() > 1) {
            value_ = std::make_shared<T>(*value_);
        }
        return *value_;
    }
    void clear() { value_.reset(); }

    // The container reads of T.
    std::size_t size() const { return get().size(); }
    bool empty() const { return get().empty(); }
    const_iterator begin() const { return get().begin(); }
    const_iterator end() const { return get().end(); }
    auto rbegin() const { return get().rbegin(); }
    auto rend() const { return get().rend(); }
    decltype(auto) front() const { return get().front(); }
    decltype(auto) back() const { return get().back(); }
    template <class K>
    decltype(auto) operator[](const K& key) const {
        return get()[key];
    }
    template <class K>
    decltype(auto) at(const K& key) const {
        return get().at(key);
    }
    template <class K>
    const_iterator find(const K& key) const {
        return get().find(key);
    }
    template <class K>
    bool contains(const K& key) const {
        return get().contains(key);
    }

    // Holders of one value are equal without looking inside.
    bool operator==(const Shared& other) const { return value_ == other.value_ || get() == other.get(); }

  private:
    static const T& nothing() {
        static const T none{};
        return none;
    }

    std::shared_ptr<T> value_;
};

}  // namespace velmora::runtime
