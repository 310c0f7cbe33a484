#pragma once

// The view builders bound to Message, for the files that build the program's views. They are bound
// here once rather than in each file: the files of a folder compile as one, and a second binding
// would define the builders twice.

#include "app/message.h"
#include "ui/ui.h"

namespace velmora {
namespace {

VELMORA_UI_WIDGETS(Message)

}  // namespace
}  // namespace velmora
