#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "runtime/host.h"
#include "ui/node.h"
#include "ui/theme.h"

class QKeyEvent;

namespace velmora::ui::qt {

struct RenderContext;

// Keeps a mounted widget tree inside `host` and brings it in line with each new Node tree:
// a widget whose kind and position are unchanged is kept (with its focus, caret, scroll position
// and canvas state) and given only the properties that changed; the others are replaced.
class Renderer {
  public:
    explicit Renderer(QWidget* host);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void render(const Node& root, const Theme& theme);
    void set_default_text_size(float px);
    // Receives every key event of the window; `captured` when a focused text input took it.
    void set_key_handler(std::function<void(const QKeyEvent&, bool pressed, bool captured)> handler);
    const RenderContext& context() const;
    // After a font of `families` was loaded: lays out and repaints every text anew when some text
    // was given one of them, as names may stand for other faces now; a font no text asked for yet
    // changes nothing drawn, and the window is only repainted.
    void refresh_fonts(const QStringList& families);

    // The widgets with an id whose window rectangle contains the window point, in tree order.
    std::vector<runtime::DropZone> drop_zones(float x, float y) const;
    // The widget mounted for the first element with this id.
    QWidget* find(std::string_view id) const;
    QWidget* root_widget() const;
    // How many widgets were created so far (a replaced widget counts again).
    std::size_t widgets_created() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velmora::ui::qt
