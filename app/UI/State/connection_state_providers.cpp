/*
 * Hands out each connection notifier by asking the service locator for it by type, through one
 * template helper.
 */
#include "UI/State/connection_state_providers.h"

#include "Utility/service_locator.h"

namespace {

// Every provider goes through this helper, so a change to how notifiers are looked up is made here
// once.
template <class Notifier>
std::shared_ptr<Notifier> provide()
{
    return ServiceLocator::instance().obtain<Notifier>();
}

} // namespace

std::shared_ptr<ConnectionStateNotifier> connectionStateProvider()
{
    return provide<ConnectionStateNotifier>();
}

std::shared_ptr<ConnectionMethodStateNotifier> connectionMethodStateProvider()
{
    return provide<ConnectionMethodStateNotifier>();
}

std::shared_ptr<ConnectionStandbyStateNotifier> connectionStandbyStateProvider()
{
    return provide<ConnectionStandbyStateNotifier>();
}

std::shared_ptr<DisconnectButtonStateNotifier> disconnectButtonStateProvider()
{
    return provide<DisconnectButtonStateNotifier>();
}

std::shared_ptr<ConnectionSharingNotifier> connectionSharingProvider()
{
    return provide<ConnectionSharingNotifier>();
}

std::shared_ptr<VisiblePjHistoryNotifier> visiblePjHistoryProvider()
{
    return provide<VisiblePjHistoryNotifier>();
}
