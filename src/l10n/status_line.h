#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "l10n/fluent.h"
#include "settings/enums.h"

namespace velmora {

// A line told to the player: a message id of the translations, drawn in the language of the moment, or
// a text drawn as it stands, and the sentences that follow it, each drawn the same way.
struct StatusLine {
    std::string text;
    bool translated = false;
    fluent::Arguments arguments;  // the message's variables
    std::vector<StatusLine> then;

    static StatusLine key(std::string_view id, fluent::Arguments arguments = {}) {
        return {std::string(id), true, std::move(arguments), {}};
    }
    static StatusLine fixed(std::string text) { return {std::move(text), false, {}, {}}; }
    StatusLine followed_by(StatusLine next) && {
        then.push_back(std::move(next));
        return std::move(*this);
    }
    bool empty() const { return text.empty() && then.empty(); }
    void clear() { *this = {}; }

    bool operator==(const StatusLine&) const = default;
};

// The line as it reads in `language`, its sentences joined by a space.
std::string shown(const StatusLine& line, Language language);

}  // namespace velmora
