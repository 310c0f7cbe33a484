#pragma once

#include <QAbstractScrollArea>
#include <QRect>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "app/theme.h"
#include "app/view.h"
#include "support/app_fixtures.h"
#include "support/widget_geometry.h"
#include "ui/qt/text_view.h"
#include "ui/support.h"

namespace velmora::test {

inline std::string size_name(WindowSize s) {
    return fmt::format("{}x{}", s.width, s.height);
}

// Draws the whole window for `app` and keeps its picture in the build's screenshot folder.
inline void render_screen(ui::test::Harness<Message>& h, const App& app, const std::string& picture) {
    h.theme = theme(app);
    h.render(view(app));
    std::filesystem::create_directories(VELMORA_SCREENSHOT_DIR);
    h.grab().save(QString::fromStdString(
        (std::filesystem::path(VELMORA_SCREENSHOT_DIR) / (picture + ".png")).string()));
}

// Where `w` lies, in window coordinates.
inline QRect window_rect(const QWidget* w) {
    return on_window(w, w->window());
}

// The part of the window `w` can be seen in: the viewport of the nearest scroll area around it,
// else the window.
inline QRect visible_area(const QWidget* w) {
    if (const QAbstractScrollArea* area = scroll_area_of(w)) return window_rect(area->viewport());
    return w->window()->rect();
}

// The texts inside `w` that are shown, outermost first.
inline std::vector<const ui::qt::TextView*> shown_texts(const QWidget* w) {
    std::vector<const ui::qt::TextView*> out;
    for (const QWidget* c : w->findChildren<QWidget*>()) {
        auto t = dynamic_cast<const ui::qt::TextView*>(c);
        if (t && t->isVisibleTo(w->window()) && !t->size().isEmpty()) out.push_back(t);
    }
    return out;
}

}  // namespace velmora::test
