#pragma once

#include "UI/State/subscription.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace state_detail {

// States held by pointer compare by identity: a new object always counts as a change,
// the very same object (a field-less case that is already current) does not.
template <class T>
bool sameState(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b)
{
    return a.get() == b.get();
}

template <class T>
bool sameState(const T& a, const T& b)
{
    return a == b;
}

} // namespace state_detail

// Observable state value: publishes a new value and notifies listeners only on change.
template <class T>
class StateNotifier {
public:
    using Listener = std::function<void(const T&)>;

    explicit StateNotifier(T initial = T{}) : _state(std::move(initial)) {}
    virtual ~StateNotifier() = default;

    // Subscriptions point at this notifier's listeners, which a copy would share.
    StateNotifier(const StateNotifier&) = delete;
    StateNotifier& operator=(const StateNotifier&) = delete;

    const T& state() const { return _state; }

    void setState(T value)
    {
        if (state_detail::sameState(_state, value))
            return;
        _state = std::move(value);
        // Copy so a listener may drop its own subscription while being notified; one whose
        // subscription an earlier listener dropped (its owner gone) is not called.
        const auto listeners = _listeners;
        auto current = *listeners;
        for (auto& [id, listener] : current)
            if (listeners->count(id))
                listener(_state);
    }

    // The listener stays registered for as long as the returned subscription lives.
    [[nodiscard]] Subscription addListener(Listener listener)
    {
        const int id = _nextId++;
        _listeners->emplace(id, std::move(listener));
        return Subscription([table = std::weak_ptr(_listeners), id] {
            if (const auto listeners = table.lock())
                listeners->erase(id);
        });
    }

private:
    T _state;
    // Shared so subscriptions can hold it weakly and outlive this notifier.
    std::shared_ptr<std::map<int, Listener>> _listeners = std::make_shared<std::map<int, Listener>>();
    int _nextId = 1;
};
