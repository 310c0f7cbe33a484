// Masters explorer answers and megadatabase.json: the input is read both as one answer and as a
// cache file. What reads is written out, and the text written reads back to the same answers. The
// cache reader, which reads the text straight into the records, reads a JSON value as the answer
// of one position just as the answer reader reads it alone, padding at its end (white space and
// NUL bytes) included; a text that is no JSON value is no answer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "fuzz_support.h"
#include "openings/lichess_book.h"
#include "settings/json_records.h"

namespace {

using namespace velmora;

void check_cache_round_trip(const ExplorerCache& cache) {
    const auto text = write_book_cache(cache);
    FUZZ_CHECK(text.has_value());
    const auto again = read_book_cache(*text);
    FUZZ_CHECK(again.has_value() && *again == cache);
}

void check_same_as_answer_reader(std::string_view text, const ExplorerAnswer& answer) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // both readers skip it
    // The value without its padding, which inside the cache's object would be no padding.
    const std::string_view value = json_records::without_padding(text);
    if (!json_records::may_be_json(value) || !nlohmann::json::accept(value)) {
        FUZZ_CHECK(!std::holds_alternative<LichessBookResponse>(answer));
        return;
    }
    const auto cache = read_book_cache("{\"k\":" + std::string(value) + "}");
    if (const auto* response = std::get_if<LichessBookResponse>(&answer)) {
        const ExplorerCache alone{{"k", *response}};
        FUZZ_CHECK(cache && *cache == alone);
    } else {
        FUZZ_CHECK(!cache.has_value());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::as_text(data, size);
    const ExplorerAnswer answer = read_book_response(text);
    if (const auto* response = std::get_if<LichessBookResponse>(&answer))
        check_cache_round_trip({{"8/8/8/8/8/8/8/8 w - -", *response}});
    else
        FUZZ_CHECK(!std::get<std::string>(answer).empty());
    check_same_as_answer_reader(text, answer);
    if (const auto cache = read_book_cache(text)) check_cache_round_trip(*cache);
    return 0;
}
