#pragma once

#include <functional>
#include <utility>

// A listener's registration: removes the listener when destroyed or reassigned. Move-only,
// so exactly one owner ends it. The cancel step holds only a weak reference to the notifier's
// listeners, so a subscription that outlives its notifier ends harmlessly.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : _cancel(std::move(cancel)) {}

    Subscription(Subscription&& other) noexcept : _cancel(std::exchange(other._cancel, nullptr)) {}

    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            reset();
            _cancel = std::exchange(other._cancel, nullptr);
        }
        return *this;
    }

    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    ~Subscription() { reset(); }

    void reset()
    {
        // Cleared before the call, so a cancel step that ends up here again does nothing.
        if (auto cancel = std::exchange(_cancel, nullptr))
            cancel();
    }

private:
    std::function<void()> _cancel;
};
