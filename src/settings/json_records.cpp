#include "settings/json_records.h"

#include <set>

namespace velmora::json_records {

namespace {

// Only watches keys: refuses a key that its object already holds.
class DuplicateKeyCheck : public nlohmann::json_sax<nlohmann::json> {
  public:
    explicit DuplicateKeyCheck(std::size_t first_checked_depth) : first_checked_depth_(first_checked_depth) {}

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override {
        open_.emplace_back(std::set<std::string>{});
        return true;
    }
    bool key(string_t& name) override {
        if (open_.size() < first_checked_depth_) return true;
        return open_.back()->insert(name).second;
    }
    bool end_object() override {
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        open_.emplace_back(std::nullopt);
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
    std::size_t first_checked_depth_;
    std::vector<std::optional<std::set<std::string>>> open_;  // keys of each open object; arrays hold none
};

}  // namespace

std::optional<nlohmann::json> parse_strict(std::string_view text, std::size_t first_checked_depth) {
    DuplicateKeyCheck check(first_checked_depth);
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &check)) return std::nullopt;
    nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

}  // namespace velmora::json_records
