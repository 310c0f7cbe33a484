#include "settings/json_records.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::json_records {

namespace {

// The parser's events that begin a value, each handed to the builder's put (a value read whole) or
// open (an object or array); builders differ in where values go and what they refuse.
template <class Builder>
class ValueEvents : public nlohmann::json_sax<nlohmann::json> {
  public:
    bool null() override { return self().put(nullptr); }
    bool boolean(bool value) override { return self().put(value); }
    bool number_integer(number_integer_t value) override { return self().put(value); }
    bool number_unsigned(number_unsigned_t value) override { return self().put(value); }
    bool number_float(number_float_t value, const string_t&) override { return self().put(value); }
    bool string(string_t& value) override { return self().put(std::move(value)); }
    bool binary(binary_t&) override { return false; }  // never in JSON text
    bool start_object(std::size_t) override { return self().open(nlohmann::json::object()); }
    bool start_array(std::size_t) override { return self().open(nlohmann::json::array()); }

  private:
    Builder& self() { return static_cast<Builder&>(*this); }
};

// Builds the value as nlohmann's parser does, in the same pass refusing a key that its object
// already holds.
class StrictBuilder : public ValueEvents<StrictBuilder> {
  public:
    StrictBuilder(nlohmann::json& root, std::size_t first_checked_depth)
        : root_(root), first_checked_depth_(first_checked_depth) {}

    bool key(string_t& name) override {
        auto [at, added] = open_.back()->emplace(std::move(name), nullptr);
        if (!added && open_.size() >= first_checked_depth_) return false;
        member_ = &*at;  // a repeated key above the checked depth: the later value wins
        return true;
    }
    bool end_object() override {
        open_.pop_back();
        return true;
    }
    bool end_array() override {
        open_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    friend class ValueEvents<StrictBuilder>;
    bool put(nlohmann::json&& value) {
        place(std::move(value));
        return true;
    }
    bool open(nlohmann::json&& value) {
        open_.push_back(place(std::move(value)));
        return true;
    }
    // Where the text puts the next value: the root, the end of the open array, or the member
    // named last.
    nlohmann::json* place(nlohmann::json&& value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        if (open_.back()->is_array()) {
            open_.back()->push_back(std::move(value));
            return &open_.back()->back();
        }
        *member_ = std::move(value);
        return member_;
    }

    nlohmann::json& root_;
    std::size_t first_checked_depth_;
    std::vector<nlohmann::json*> open_;  // the open objects and arrays, outermost first
    nlohmann::json* member_ = nullptr;   // the value of the key read last
};

// Builds the outermost value as far as the text goes; see Salvaged.
class SalvagingBuilder : public ValueEvents<SalvagingBuilder> {
  public:
    SalvagingBuilder(nlohmann::json& root, std::stop_token stop) : root_(root), stop_(std::move(stop)) {}

    bool key(string_t& name) override {
        if (open_.size() == 1) {
            member_key_ = name;
            member_whole_ = false;
        }
        auto [at, added] = open_.back()->emplace(std::move(name), nullptr);
        if (!added) spoil_member();
        member_ = &*at;
        return going();
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        drop_unfinished_member();
        return false;
    }

    // After the parse: the spoiled members become discarded values.
    void finish() {
        for (const auto& key : spoiled_keys_) {
            if (auto it = root_.find(key); it != root_.end())
                *it = nlohmann::json(nlohmann::json::value_t::discarded);
        }
        for (const std::size_t index : spoiled_indices_) {
            if (index < root_.size()) root_[index] = nlohmann::json(nlohmann::json::value_t::discarded);
        }
    }

  private:
    friend class ValueEvents<SalvagingBuilder>;
    // An error or a stop came while a member (or element) of the outermost value was being read.
    void drop_unfinished_member() {
        if (open_.empty()) return;
        if (!member_whole_) {
            if (root_.is_object() && member_key_) root_.erase(*member_key_);
            if (root_.is_array() && !root_.empty() && open_.size() > 1) root_.erase(root_.size() - 1);
        }
    }

    bool going() {
        if ((++events_ & 0xFFF) == 0 && stop_.stop_requested()) {
            drop_unfinished_member();
            return false;
        }
        return true;
    }
    // The member (or element) of the outermost value that is being read cannot be trusted.
    void spoil_member() {
        if (root_.is_object() && member_key_) spoiled_keys_.push_back(*member_key_);
        if (root_.is_array() && open_.size() > 1) spoiled_indices_.push_back(root_.size() - 1);
    }
    nlohmann::json* place(nlohmann::json&& value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        if (open_.back()->is_array()) {
            if (open_.size() == 1) member_whole_ = false;
            open_.back()->push_back(std::move(value));
            return &open_.back()->back();
        }
        *member_ = std::move(value);
        return member_;
    }
    bool put(nlohmann::json&& value) {
        place(std::move(value));
        if (open_.size() == 1) member_whole_ = true;
        return going();
    }
    bool open(nlohmann::json&& value) {
        open_.push_back(place(std::move(value)));
        return going();
    }
    bool close() {
        open_.pop_back();
        if (open_.size() == 1) member_whole_ = true;
        return going();
    }

    nlohmann::json& root_;
    std::stop_token stop_;
    std::vector<nlohmann::json*> open_;
    nlohmann::json* member_ = nullptr;
    std::optional<std::string> member_key_;  // the outermost object's key read last
    bool member_whole_ = true;               // the outermost value's last member was read whole
    std::vector<std::string> spoiled_keys_;
    std::vector<std::size_t> spoiled_indices_;
    std::size_t events_ = 0;
};

}  // namespace

std::string_view without_padding(std::string_view text) {
    const std::size_t end = text.find_last_not_of(std::string_view(" \t\n\r\0", 5));
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

Salvaged parse_salvaging(std::string_view text, std::stop_token stop) {
    Salvaged out;
    const std::string_view body = without_padding(text);
    SalvagingBuilder builder(out.value, std::move(stop));
    // The parser stops at a NUL as at the end: what stands before it is salvaged, the text is not whole.
    out.whole = nlohmann::json::sax_parse(body.begin(), body.end(), &builder) && may_be_json(body);
    builder.finish();
    return out;
}

std::optional<nlohmann::json> parse_strict(std::string_view text, std::size_t first_checked_depth) {
    const std::string_view body = without_padding(text);
    if (!may_be_json(body)) return std::nullopt;
    nlohmann::json value;
    StrictBuilder builder(value, first_checked_depth);
    if (!nlohmann::json::sax_parse(body.begin(), body.end(), &builder)) return std::nullopt;
    return value;
}

}  // namespace velmora::json_records
