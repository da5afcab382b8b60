#pragma once

#include "UI/State/published_state.h"

#include <QString>

#include <memory>

// Whether the Disconnect button may be pressed. Every published value is a new one, so
// each operation notifies, even when the flag does not change.
struct DisconnectButtonState {
    bool enable = false;

    bool operator==(const DisconnectButtonState&) const = default;
    // "DisconnectButtonState(enable: <flag>)"; for log lines only.
    QString toString() const;
};

class DisconnectButtonStateNotifier : public PublishedState<std::shared_ptr<const DisconnectButtonState>> {
public:
    DisconnectButtonStateNotifier() : PublishedState(std::make_shared<const DisconnectButtonState>()) {}

    void enable() { setState(std::make_shared<const DisconnectButtonState>(DisconnectButtonState{true})); }
    void disable() { setState(std::make_shared<const DisconnectButtonState>(DisconnectButtonState{false})); }
};
