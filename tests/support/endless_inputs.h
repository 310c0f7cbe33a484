#pragma once

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>

namespace velmora::test {

// A named pipe whose writer (this object) stays open: a reader never sees its end.
class EndlessPipe {
  public:
    EndlessPipe(const std::filesystem::path& path, std::string_view start) {
        ::mkfifo(path.c_str(), 0600);
        writer_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);  // both ways: the open never waits
        write(start);
    }
    ~EndlessPipe() {
        if (writer_ >= 0) ::close(writer_);
    }
    EndlessPipe(const EndlessPipe&) = delete;
    EndlessPipe& operator=(const EndlessPipe&) = delete;

    bool open() const { return writer_ >= 0; }
    bool write(std::string_view text) const {
        return ::write(writer_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

  private:
    int writer_ = -1;
};

// A favourites database whose `favs` is a view without end, all of its rows of rating 0 (worked
// out per row, so no query plan can see it in advance): a search for any other rating scans for
// ever. True when it was made.
inline bool make_endless_favorites(const std::filesystem::path& db_path) {
    std::filesystem::create_directories(db_path.parent_path());
    sqlite3* db = nullptr;
    if (sqlite3_open(db_path.c_str(), &db) != SQLITE_OK) return false;
    const int rc = sqlite3_exec(
        db,
        "CREATE VIEW favs AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
        "SELECT 'p' || i AS puzzle_id, '' AS fen, '' AS moves, i - i AS rating, 0 AS rd, "
        "0 AS popularity, 0 AS nb_plays, '' AS themes, '' AS game_url, '' AS opening_tags FROM n",
        nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

}  // namespace velmora::test
