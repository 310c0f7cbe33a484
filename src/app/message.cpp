#include "app/message.h"

#include <new>
#include <type_traits>
#include <utility>

namespace velmora {

static_assert(std::is_nothrow_move_constructible_v<MessageVariant>);

Message::Message() = default;
Message::Message(const Message&) = default;
Message::Message(Message&&) noexcept = default;
Message::~Message() = default;

// Assignment rebuilds the message from the copy and move constructors: the variant's own assignment
// operators would compile as much code again as everything else in this file.
Message& Message::operator=(Message&& other) noexcept {
    if (this != &other) {
        this->~Message();
        ::new (static_cast<void*>(this)) Message(std::move(other));
    }
    return *this;
}

Message& Message::operator=(const Message& other) {
    if (this != &other) *this = Message(other);
    return *this;
}

bool Message::operator==(const Message& other) const {
    return static_cast<const MessageVariant&>(*this) == static_cast<const MessageVariant&>(other);
}

}  // namespace velmora
