#include "app/links.h"

#include <chrono>

#include "app/app.h"
#include "app/message.h"
#include "runtime/opener.h"

namespace velmora {

namespace {

// Long enough for an opener that finds nothing to hand the link to, which ends at once.
constexpr std::chrono::milliseconds kOpenerWait{2000};

}  // namespace

runtime::Task<Message> open_link(std::string url) {
    return runtime::Task<Message>::blocking(
        [url](std::stop_token stop) -> Message {
            runtime::OpenOutcome outcome = runtime::open_url(url, kOpenerWait, stop);
            return msg::LinkOpened{url, std::move(outcome.failure)};
        },
        msg::LinkOpened{url, {}});
}

void on_link_opened(App& app, const msg::LinkOpened& m) {
    app.failed_link = m.failure.empty() ? std::string() : m.url;
    app.link_failure = m.failure;
}

}  // namespace velmora
