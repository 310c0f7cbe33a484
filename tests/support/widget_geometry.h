#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <map>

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

// Pixels of `image` inside `r` that differ clearly from the colour most of them have.
inline int ink_pixels(const QImage& image, QRect r) {
    std::map<QRgb, int> counts;
    r &= image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y)];
    if (counts.empty()) return 0;
    const QRgb common = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                            return a.second < b.second;
                        })->first;
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            ink += std::abs(qRed(p) - qRed(common)) + std::abs(qGreen(p) - qGreen(common)) +
                       std::abs(qBlue(p) - qBlue(common)) >
                   120;
        }
    }
    return ink;
}

}  // namespace velmora::test
