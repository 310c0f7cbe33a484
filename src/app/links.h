#pragma once

#include <string>

#include "runtime/task.h"

namespace velmora {

struct App;
struct Message;

namespace msg {
struct LinkOpened;
}

// The job that hands `url` to the system opener and answers LinkOpened with what became of it.
runtime::Task<Message> open_link(std::string url);

// A link that could not be opened is told beside the control that has it, until a link opens.
void on_link_opened(App& app, const msg::LinkOpened& m);

}  // namespace velmora
