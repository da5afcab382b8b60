#pragma once

#include "UI/State/state_notifier.h"

#include <functional>
#include <utility>

// Base of the connection notifiers: readers get the value and subscribe; only the named
// operations of the derived notifier publish. Listeners hear the previous and the new value.
template <class T>
class PublishedState : private StateNotifier<T> {
public:
    using Listener = std::function<void(const T& previous, const T& next)>;

    // Listeners are bound to this object, so it stays where it was made.
    PublishedState(const PublishedState&) = delete;
    PublishedState& operator=(const PublishedState&) = delete;

    using StateNotifier<T>::state;

    [[nodiscard]] Subscription addListener(Listener listener)
    {
        return StateNotifier<T>::addListener(
            [this, listener = std::move(listener)](const T& next) { listener(*_previous, next); });
    }

protected:
    explicit PublishedState(T initial) : StateNotifier<T>(std::move(initial)) {}

    void setState(T value)
    {
        // Kept on the stack and restored afterwards, so a listener that publishes again
        // does not change what the remaining listeners of this change hear as previous.
        const T previous = state();
        const T* outer = std::exchange(_previous, &previous);
        StateNotifier<T>::setState(std::move(value));
        _previous = outer;
    }

private:
    const T* _previous = nullptr;
};
