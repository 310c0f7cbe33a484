#pragma once

#include <utility>
#include <variant>

namespace velmora::runtime {

// One call operator per handler.
template <class... Handlers>
struct Overloads : Handlers... {
    using Handlers::operator()...;
};

// Calls the handler that takes the variant's alternative. Give one handler per alternative and no
// catch-all: an alternative left without one does not compile.
template <class Variant, class... Handlers>
decltype(auto) match(Variant&& value, Handlers&&... handlers) {
    return std::visit(Overloads<std::decay_t<Handlers>...>{std::forward<Handlers>(handlers)...},
                      std::forward<Variant>(value));
}

}  // namespace velmora::runtime
