/*
 * FakeHost::host builds a Host whose callbacks each capture `this`: requests are appended to
 * FakeHost's public vectors, and answers come from its steered fields as they stand at call time.
 * The FakeHost must therefore outlive the returned Host, and a copy of it would still report to
 * the original.
 */
#include "runtime/headless.h"

namespace velmora::runtime {

namespace {

// The rectangle is half-open: with x 0 and width 10, a point at x 0 is inside and one at x 10 is
// outside, so a zero-width rectangle contains nothing.
bool contains(const Rect& r, float x, float y) {
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

}  // namespace

Host FakeHost::host() {
    Host h;
    h.close_window = [this] { closed = true; };
    h.resize_window = [this](float w, float ht) { resizes.emplace_back(w, ht); };
    h.maximize_window = [this](bool m) {
        maximize_calls.push_back(m);
        maximized = m;
    };
    h.is_maximized = [this] { return maximized; };
    h.latest_window_id = [this] { return window_id; };
    h.screenshot = [this] { return screenshot_answer; };
    h.write_clipboard = [this](const std::string& text) { clipboard.push_back(text); };
    // Every dialog is recorded, cancelled or not. Answers are used in queue order, and a queued
    // nullopt is also a cancel.
    h.pick_file = [this](const FileDialog& d) -> std::optional<std::string> {
        dialogs.push_back(d);
        if (file_answers.empty()) return std::nullopt;
        auto answer = std::move(file_answers.front());
        file_answers.pop_front();
        return answer;
    };
    h.load_font = [this](const std::vector<std::uint8_t>& bytes) {
        fonts.push_back(bytes);
        return font_loads;
    };
    h.drop_zones = [this](float x, float y) {
        drop_zone_queries.emplace_back(x, y);
        std::vector<DropZone> hit;
        for (const auto& z : zones) {
            if (contains(z.bounds, x, y)) hit.push_back(z);
        }
        return hit;
    };
    // Returns the first zone whose id matches and, unlike drop_zones, records nothing.
    h.widget_bounds = [this](const std::string& id) -> std::optional<Rect> {
        for (const auto& z : zones) {
            if (z.widget_id == id) return z.bounds;
        }
        return std::nullopt;
    };
    return h;
}

}  // namespace velmora::runtime
