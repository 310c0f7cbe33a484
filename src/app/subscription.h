#pragma once

#include "app/app.h"
#include "app/message.h"
#include "runtime/subscription.h"

namespace velmora {

// The long-lived message sources the state asks for.
runtime::Subscriptions<Message> subscription(const App& app);

}  // namespace velmora
