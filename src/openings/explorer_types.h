#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "openings/lichess_book.h"

// What the masters explorer's requests and the cache file's writes keep in the application state.
namespace velmora {

// Why the explorer gave no answer.
struct ExplorerError {
    enum class Kind : std::uint8_t {
        NoAnswer,         // no response came (no connection, no byte for a minute)
        CutOff,           // the response broke off
        Status,           // a status outside 200-299
        Unreadable,       // a body that is no answer
        NotThisPosition,  // moves that are not legal in the position, or a move given twice
        Cancelled,        // the program is closing
    };
    Kind kind = Kind::NoAnswer;
    long status = 0;
    std::optional<std::chrono::seconds> retry_after;  // a 429's: what it asked for, else 60 s
    std::string text;                                 // for developers; never holds the token
    bool operator==(const ExplorerError&) const = default;
};

using ExplorerResult = std::variant<LichessBookResponse, ExplorerError>;

// What tells one version of the file from another: a replaced file is a new inode.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
    bool operator==(const FileStamp&) const = default;
};

// One entry of a crawler's queue.
struct CrawlNode {
    std::string fen;
    unsigned depth = 0;  // plies from the crawl's start position
    bool operator==(const CrawlNode&) const = default;
};

// The explorer's requests, one at a time: the board's position first, then the crawl from the last
// position the board showed an answer for.
struct ExplorerRequests {
    using Clock = std::chrono::steady_clock;

    std::optional<std::string> asked;              // the position of the one request out
    std::optional<unsigned> asked_depth;           // its crawl depth; none when the board's position asked
    std::uint64_t asked_crawl = 0;                 // the crawl that asked it
    std::uint64_t asked_id = 0;                    // the answer names it
    std::optional<std::string> wanted;             // the board's position, out or waiting for its turn
    std::string crawl_from;                        // the position the crawl walks from
    std::uint64_t crawl_id = 0;                    // counts the crawls started
    std::deque<CrawlNode> crawl;                   // breadth first
    std::vector<std::string> crawl_asked;          // positions this crawl has asked, answered or not
    std::optional<Clock::time_point> pause_until;  // the crawler's pause after each answer
    std::optional<Clock::time_point> quiet_until;  // no request at all before then (a 429 asked)
    bool waking = false;                           // a timer is out to end a pause or the quiet
    std::string failure;      // the line telling of the last failed request, when one is shown
    std::string failure_fen;  // the position it failed for; empty for the quiet after a 429
    bool operator==(const ExplorerRequests&) const = default;
};

// megadatabase.json written at most once a few seconds after the last new answer, and at close.
struct ExplorerWrites {
    using Clock = std::chrono::steady_clock;

    std::optional<Clock::time_point> unsaved_since;  // the oldest answer the file lacks
    Clock::time_point last_answer{};                 // the newest one
    bool due = false;                                // a timer is out
    bool writing = false;                            // a write is under way
    std::optional<FileStamp> stamp;  // of the file last read or written, which the cache holds whole
    bool operator==(const ExplorerWrites&) const = default;
};

}  // namespace velmora
