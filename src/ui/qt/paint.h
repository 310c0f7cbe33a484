#pragma once

#include <QPainter>

#include "ui/frame.h"

namespace velmora::ui::qt {

// Replays a canvas frame's commands, antialiased.
void paint_frame(QPainter& p, const Frame& frame);

}  // namespace velmora::ui::qt
