#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace state_detail {

// States held by pointer compare by identity: a new object always counts as a change,
// the very same object (a field-less case that is already current) does not.
template <class T>
bool sameState(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) { return a.get() == b.get(); }

template <class T>
bool sameState(const T& a, const T& b) { return a == b; }

} // namespace state_detail

// Observable state value: publishes a new value and notifies listeners only on change.
template <class T>
class StateNotifier {
public:
    using Listener = std::function<void(const T&)>;

    explicit StateNotifier(T initial = T{}) : _state(std::move(initial)) {}
    virtual ~StateNotifier() = default;

    const T& state() const { return _state; }

    void setState(T value)
    {
        if (state_detail::sameState(_state, value))
            return;
        _state = std::move(value);
        // Copy so a listener may remove itself while being notified; one that an earlier
        // listener removed (its owner gone) is not called.
        auto listeners = _listeners;
        for (auto& [id, listener] : listeners)
            if (_listeners.count(id))
                listener(_state);
    }

    int addListener(Listener listener)
    {
        const int id = _nextId++;
        _listeners.emplace(id, std::move(listener));
        return id;
    }

    void removeListener(int id) { _listeners.erase(id); }

private:
    T _state;
    std::map<int, Listener> _listeners;
    int _nextId = 1;
};
