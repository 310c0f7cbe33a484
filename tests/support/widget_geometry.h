#pragma once

#include <QAbstractScrollArea>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include "support/window_size.h"

namespace velmora::test {

// Where `w` lies, in the coordinates of `window`.
inline QRect on_window(const QWidget* w, const QWidget* window) {
    return {w->mapTo(window, QPoint(0, 0)), w->size()};
}

// The nearest scroll area around `w`, or null.
inline const QAbstractScrollArea* scroll_area_of(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto area = qobject_cast<const QAbstractScrollArea*>(p)) return area;
    }
    return nullptr;
}

}  // namespace velmora::test
