/*
 * Defines App's copy, move, destruction and equality out of line, each defaulted member by member.
 */
#include "app/app.h"

namespace velmora {

App::App() = default;
App::App(const App&) = default;
App::App(App&&) noexcept = default;
App& App::operator=(const App&) = default;
App& App::operator=(App&&) noexcept = default;
App::~App() = default;
bool App::operator==(const App&) const = default;

}  // namespace velmora
