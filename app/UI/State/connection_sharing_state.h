#pragma once

#include "UI/State/published_state.h"

#include <QString>

#include <memory>

// Whether the screen is being shared. Every published value is a new one, so each
// operation notifies, even when the flag does not change.
struct ConnectionSharingState {
    bool isSharingScreen = false;

    bool operator==(const ConnectionSharingState&) const = default;
    // "ConnectionSharingState(isSharingScreen: <flag>)"; for log lines only.
    QString toString() const;
};

class ConnectionSharingNotifier : public PublishedState<std::shared_ptr<const ConnectionSharingState>> {
public:
    ConnectionSharingNotifier() : PublishedState(std::make_shared<const ConnectionSharingState>()) {}

    void setSharingScreen(bool isSharingScreen)
    {
        setState(std::make_shared<const ConnectionSharingState>(ConnectionSharingState{isSharingScreen}));
    }
    void toggleSharingScreen() { setSharingScreen(!state()->isSharingScreen); }
};
