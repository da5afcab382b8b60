#pragma once

#include "UI/State/state_notifier.h"

#include <utility>

// Base of the connection notifiers: readers get the value and subscribe; only the named
// operations of the derived notifier publish.
template <class T>
class PublishedState : private StateNotifier<T> {
public:
    using typename StateNotifier<T>::Listener;
    using StateNotifier<T>::state;
    using StateNotifier<T>::addListener;
    using StateNotifier<T>::removeListener;

protected:
    explicit PublishedState(T initial) : StateNotifier<T>(std::move(initial)) {}
    using StateNotifier<T>::setState;
};
