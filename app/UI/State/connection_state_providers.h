#pragma once

#include "UI/State/connection_method_state.h"
#include "UI/State/connection_sharing_state.h"
#include "UI/State/connection_standby_state.h"
#include "UI/State/connection_state.h"
#include "UI/State/disconnect_button_state.h"
#include "UI/State/visible_pj_history_notifier.h"

#include <memory>

// The application's one notifier of each connection value. Each is made with its initial value
// on first use and kept in the service locator for the rest of the run; a reader takes the
// current value, subscribes, or calls the notifier's operations.
std::shared_ptr<ConnectionStateNotifier> connectionStateProvider();
std::shared_ptr<ConnectionMethodStateNotifier> connectionMethodStateProvider();
std::shared_ptr<ConnectionStandbyStateNotifier> connectionStandbyStateProvider();
std::shared_ptr<DisconnectButtonStateNotifier> disconnectButtonStateProvider();
std::shared_ptr<ConnectionSharingNotifier> connectionSharingProvider();
std::shared_ptr<VisiblePjHistoryNotifier> visiblePjHistoryProvider();
