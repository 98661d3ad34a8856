#pragma once

// TamagotchiStuff::TamaMsg: the message record of the virtual pet's message queue. Besides the
// queue message's id, integer value and object it carries a text, and it may own its object:
// then destroying the message destroys the object with the object's own type, so an owned
// object's destructor runs (the queue message's own ownership flag stays off).

#include "game/message_queue.h"

#include <cstddef>
#include <string>
#include <type_traits>

namespace TamagotchiStuff {

class TamaMsg : public Messaging::Message {
public:
    // A message without an object.
    TamaMsg(std::string text, int id, int value, std::nullptr_t = nullptr, bool ownsObject = false)
        : Messaging::Message(id, value, nullptr, false), mText(std::move(text)) {
        (void)ownsObject;
    }

    // Stores all five; with `ownsObject` the object is deleted (as a T) with the message.
    template <class T>
    TamaMsg(std::string text, int id, int value, T* object, bool ownsObject)
        : Messaging::Message(id, value, const_cast<std::remove_const_t<T>*>(object), false),
          mText(std::move(text)) {
        static_assert(!std::is_void_v<T>, "an object of unknown type cannot be deleted");
        if (ownsObject && object != nullptr) mDeleter = [](void* p) { delete static_cast<T*>(p); };
    }

    // The text first, then the owned object, then the queue message.
    ~TamaMsg() override;
    TamaMsg(const TamaMsg&) = delete;
    TamaMsg& operator=(const TamaMsg&) = delete;

    [[nodiscard]] const std::string& text() const { return mText; }
    [[nodiscard]] int value() const { return mParameter; }
    [[nodiscard]] void* object() const { return mPayload; }
    [[nodiscard]] bool ownsObject() const { return mDeleter != nullptr; }

private:
    std::string mText;
    void (*mDeleter)(void*) = nullptr;
};

} // namespace TamagotchiStuff
