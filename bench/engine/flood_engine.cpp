// flood-engine: a UCI engine for measuring the engine worker under load. It answers the handshake
// and, from each "go" to the next "stop", prints info lines without a pause, as fast as the pipe
// takes them. "quit" ends it.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

bool write_all(std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Three variations at each depth, as an engine with MultiPV 3 prints them.
std::string info_lines(int depth) {
    std::string out;
    const char* pvs[] = {"e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6", "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5",
                         "g1f3 g8f6 c2c4 e7e6 g2g3 d7d5 f1g2"};
    for (int k = 0; k < 3; ++k) {
        out += "info depth " + std::to_string(depth) + " seldepth " + std::to_string(depth + 4) +
               " multipv " + std::to_string(k + 1) + " score cp " + std::to_string(30 - 7 * k + depth % 5) +
               " nodes 123456 nps 1000000 hashfull 0 tbhits 0 time 12 pv " + pvs[k] + "\n";
    }
    return out;
}

}  // namespace

int main() {
    std::string pending;
    bool searching = false;
    int depth = 1;
    for (;;) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&p, 1, searching ? 0 : -1);
        if (ready < 0 && errno != EINTR) return 1;
        if (ready > 0) {
            char chunk[4096];
            const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0) return 0;
            pending.append(chunk, static_cast<std::size_t>(n));
            for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (line == "uci") write_all("id name flood\nuciok\n");
                if (line == "isready") write_all("readyok\n");
                if (line.rfind("go", 0) == 0) searching = true;
                if (line == "stop" && searching) {
                    searching = false;
                    write_all("bestmove e2e4\n");
                }
                if (line == "quit") return 0;
            }
        }
        if (searching && !write_all(info_lines(depth++ % 60 + 1))) return 0;
    }
}
