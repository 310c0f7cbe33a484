#pragma once

// Strict readers for JSON records: a record is an object with its keys or an array of its values in
// field order, keys it does not list are ignored, and a key may not occur twice.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmora::json_records {

// A value that does not have the shape its record asks for.
struct ShapeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The fields of one record. An array may stop early (the rest count as missing) but not run longer
// than the record.
class Fields {
  public:
    Fields(const nlohmann::json& value, std::size_t field_count) : value_(value) {
        if (value.is_array() ? value.size() > field_count : !value.is_object())
            throw ShapeError("expected an object or an array of at most " + std::to_string(field_count) +
                             " values");
    }

    // Null when the field is missing.
    const nlohmann::json* find(std::size_t index, const char* key) const {
        if (value_.is_array()) return index < value_.size() ? &value_[index] : nullptr;
        auto it = value_.find(key);
        return it == value_.end() ? nullptr : &*it;
    }

    const nlohmann::json& required(std::size_t index, const char* key) const {
        const nlohmann::json* field = find(index, key);
        if (field == nullptr) throw ShapeError(std::string("missing field `") + key + "`");
        return *field;
    }

  private:
    const nlohmann::json& value_;
};

inline std::string text(const nlohmann::json& j) {
    if (!j.is_string()) throw ShapeError("expected a string");
    return j.get<std::string>();
}

inline bool boolean(const nlohmann::json& j) {
    if (!j.is_boolean()) throw ShapeError("expected a boolean");
    return j.get<bool>();
}

inline std::uint64_t u64(const nlohmann::json& j) {
    if (!j.is_number_unsigned()) throw ShapeError("expected an unsigned integer");
    return j.get<std::uint64_t>();
}

inline std::uint32_t u32(const nlohmann::json& j) {
    const std::uint64_t value = u64(j);
    if (value > std::numeric_limits<std::uint32_t>::max()) throw ShapeError("number out of range");
    return static_cast<std::uint32_t>(value);
}

template <class T>
std::vector<T> list_of(const nlohmann::json& j) {
    if (!j.is_array()) throw ShapeError("expected an array");
    std::vector<T> out;
    out.reserve(j.size());
    for (const auto& item : j) out.push_back(item.get<T>());
    return out;
}

inline std::vector<std::string> texts(const nlohmann::json& j) {
    if (!j.is_array()) throw ShapeError("expected an array");
    std::vector<std::string> out;
    out.reserve(j.size());
    for (const auto& item : j) out.push_back(text(item));
    return out;
}

// A missing field gives `fallback`; a present one must read.
template <class T, class Read>
T value_or(const nlohmann::json* field, T fallback, Read read) {
    return field == nullptr ? fallback : read(*field);
}

// A missing field and null both give nothing.
template <class Read>
auto nullable(const nlohmann::json* field, Read read) -> std::optional<decltype(read(*field))> {
    if (field == nullptr || field->is_null()) return std::nullopt;
    return read(*field);
}

// The text a JSON reader reads: without the white space and NUL bytes at its end, which a file cut
// short by a crash can end in. Every reader of the program's JSON files and answers reads through it.
std::string_view without_padding(std::string_view text);

// False when a NUL byte is left inside: no JSON text holds one, and nlohmann's parser would take it
// for the end of the text and not look at what follows.
inline bool may_be_json(std::string_view body) {
    return body.find('\0') == std::string_view::npos;
}

// Exactly one JSON value with nothing but white space (and NUL bytes at the end) around it. A key repeated
// inside an object nested `first_checked_depth` or more deep (1 = the outermost value) rejects the text;
// above that depth the later value of a repeated key wins.
std::optional<nlohmann::json> parse_strict(std::string_view text, std::size_t first_checked_depth = 1);

// What a text that may be damaged still holds.
struct Salvaged {
    // The outermost value as far as the text reads: an object or array keeps the members (elements)
    // read whole before the first error, without the one being read when it came. A member whose
    // key, or a key inside whose value, is given twice holds a discarded value (is_discarded()),
    // which no field accepts; an array element likewise.
    nlohmann::json value;
    bool whole = false;  // the text was exactly one JSON value, with nothing but padding around it
};

// Salvages what can be read of `text`. A stop request ends the reading (as an error would) within
// a few thousand values.
Salvaged parse_salvaging(std::string_view text, std::stop_token stop = {});

// `text` parsed strictly (parse_strict) and read as a T by its from_json; on failure, the reason.
template <class T>
std::variant<T, std::string> read_as(std::string_view text, std::size_t first_checked_depth = 1) {
    const std::optional<nlohmann::json> json = parse_strict(text, first_checked_depth);
    if (!json) return std::string("not one JSON value, or a key given twice");
    try {
        return json->template get<T>();
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

}  // namespace velmora::json_records
