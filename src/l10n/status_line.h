#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "l10n/fluent.h"
#include "settings/enums.h"

namespace velmora {

// A line told to the player: a message id of the translations, drawn in the language of the moment, or
// a text drawn as it stands.
struct StatusLine {
    std::string text;
    bool translated = false;
    fluent::Arguments arguments;  // the message's variables

    static StatusLine key(std::string_view id, fluent::Arguments arguments = {}) {
        return {std::string(id), true, std::move(arguments)};
    }
    static StatusLine fixed(std::string text) { return {std::move(text), false, {}}; }
    bool empty() const { return text.empty(); }
    void clear() { text.clear(), translated = false, arguments.clear(); }

    bool operator==(const StatusLine&) const = default;
};

// The line as it reads in `language`.
std::string shown(const StatusLine& line, Language language);

}  // namespace velmora
