#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A small PDF object writer: numbered objects written in the order they are given, Flate streams, a
// cross-reference table and a trailer.
namespace velmora::pdf {

// "/Name", with spaces, delimiters and bytes outside printable ASCII as "#xx" ("/Chess#20Alpha").
std::string name(std::string_view text);
// "(...)" with "\", "(" and ")" escaped and bytes outside printable ASCII as octal escapes.
std::string literal_string(std::string_view bytes);
// "5 0 R".
std::string ref(int number);
// "[a b c]" of values already written.
std::string array(std::span<const std::string> items);

// A dictionary whose keys keep the order they were added in; values are written PDF values.
class Dict {
  public:
    Dict& add(std::string_view key, std::string value);
    std::string text() const;

  private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

// The text `utf8` in WinAnsiEncoding (Windows code page 1252), or none when it is not UTF-8 or holds
// a character outside that encoding (control characters included).
std::optional<std::string> to_winansi(std::string_view utf8);

class Document {
  public:
    // A number for an object given later with put(); it still counts in creation order.
    int reserve();
    int add(const Dict& dict);
    // A stream of `data` compressed with Flate; the dictionary gains /Filter and /Length.
    int add_stream(Dict dict, std::string_view data);
    // The reserved object `number`, written at this point of the file.
    void put(int number, const Dict& dict);

    // The file: version 1.7 header, the objects in the order given, the cross-reference table and a
    // trailer naming `root` as the catalog. Throws std::logic_error for a reserved object never put.
    std::string bytes(int root) const;

  private:
    struct Object {
        int number;
        std::string body;  // from "<<" to the end of the stream
    };
    int next_ = 1;
    std::vector<Object> objects_;
};

}  // namespace velmora::pdf
