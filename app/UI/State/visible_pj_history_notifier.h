#pragma once

#include "UI/State/published_state.h"

// Whether the connection history list is shown. Showing while shown, or hiding while
// hidden, notifies nobody.
class VisiblePjHistoryNotifier : public PublishedState<bool> {
public:
    VisiblePjHistoryNotifier() : PublishedState(false) {}

    void show() { setState(true); }
    void hide() { setState(false); }
};
