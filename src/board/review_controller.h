#pragma once

#include "app/app.h"
#include "app/message.h"

namespace velmora {

// ReviewGame: the whole game, taken-back moves included, goes to a review job with its own engine.
Task on_review_game(App& app);

// ReviewFinished: the labels, the saved main line and the accuracies, or the failure's text.
Task on_review_finished(App& app, msg::ReviewFinished finished);

}  // namespace velmora
