#pragma once

#include "UI/State/managed_connection_info_list_state.h"
#include "UI/ViewModel/connection_dialogs.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

// The question put to the user when the projector at an address shows another certificate
// key than the one pinned for it: true to trust the new key. The projector is named as the
// connection history names the connected projector at that address (the address itself when
// no row has it); no screens, no trust.
std::function<QCoro::Task<bool>(QString address)> certificateKeyChangeQuestion(
    std::weak_ptr<ConnectionDialogs> dialogs, std::shared_ptr<ManagedConnectionInfoListState> history);
