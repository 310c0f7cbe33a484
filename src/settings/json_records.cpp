#include "settings/json_records.h"

#include <utility>
#include <vector>

namespace velmora::json_records {

namespace {

// Builds the value as nlohmann's parser does, in the same pass refusing a key that its object
// already holds.
class StrictBuilder : public nlohmann::json_sax<nlohmann::json> {
  public:
    StrictBuilder(nlohmann::json& root, std::size_t first_checked_depth)
        : root_(root), first_checked_depth_(first_checked_depth) {}

    bool null() override { return put(nullptr); }
    bool boolean(bool value) override { return put(value); }
    bool number_integer(number_integer_t value) override { return put(value); }
    bool number_unsigned(number_unsigned_t value) override { return put(value); }
    bool number_float(number_float_t value, const string_t&) override { return put(value); }
    bool string(string_t& value) override { return put(std::move(value)); }
    bool binary(binary_t&) override { return false; }  // never in JSON text
    bool start_object(std::size_t) override { return open(nlohmann::json::object()); }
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
    bool start_array(std::size_t) override { return open(nlohmann::json::array()); }
    bool end_array() override {
        open_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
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
    bool put(nlohmann::json&& value) {
        place(std::move(value));
        return true;
    }
    bool open(nlohmann::json&& value) {
        open_.push_back(place(std::move(value)));
        return true;
    }

    nlohmann::json& root_;
    std::size_t first_checked_depth_;
    std::vector<nlohmann::json*> open_;  // the open objects and arrays, outermost first
    nlohmann::json* member_ = nullptr;   // the value of the key read last
};

}  // namespace

std::optional<nlohmann::json> parse_strict(std::string_view text, std::size_t first_checked_depth) {
    nlohmann::json value;
    StrictBuilder builder(value, first_checked_depth);
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder)) return std::nullopt;
    return value;
}

}  // namespace velmora::json_records
