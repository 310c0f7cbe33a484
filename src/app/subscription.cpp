#include "app/subscription.h"

namespace velmora {

runtime::Subscriptions<Message> subscription(const App&) {
    runtime::Subscriptions<Message> sources;
    // Events a widget already took (a key typed into a text field) never reach update.
    sources.push_back(runtime::listen<Message>(
        "window-events", [](const runtime::Event& event, runtime::Capture capture) -> std::optional<Message> {
            if (capture == runtime::Capture::Captured) return std::nullopt;
            return msg::EventOccurred{event};
        }));
    return sources;
}

}  // namespace velmora
