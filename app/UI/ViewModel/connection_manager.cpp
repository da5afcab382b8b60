#include "UI/ViewModel/connection_manager.h"

#include "Model/UseCase/vexa_utils_use_case_factory.h"
#include "UI/State/file_receive_providers.h"
#include "Utility/service_locator.h"

ConnectionManager::Dependencies ConnectionManager::applicationDependencies()
{
    auto& locator = ServiceLocator::instance();
    Dependencies d;
    d.states = States{connectionStateProvider(),    connectionMethodStateProvider(), connectionStandbyStateProvider(),
                      disconnectButtonStateProvider(), connectionSharingProvider(),   visiblePjHistoryProvider(),
                      connectionCodeLimitProvider(),  fileReceiveStateProvider(),      folderImageStateProvider()};
    d.createVexaUtilsUseCase = [](std::function<void()> onSuspendOS) {
        return VexaUtilsUseCaseFactory::obtain(std::move(onSuspendOS));
    };
    d.createConnectionHistoryListManager = [] { return ConnectionHistoryListManager::create(); };
    d.appOptionUseCase = locator.get<AppOptionUseCaseIF>();
    d.googleAnalyticsManager = locator.get<GoogleAnalyticsManager>();
    d.getTwx2Usecase = locator.get<GetTwx2UseCaseIF>();
    d.clock = systemClock();
    return d;
}

ConnectionManager::ConnectionManager(std::shared_ptr<ConnectionDialogs> context, Dependencies dependencies,
                                     Logger logger)
    : _session(std::move(context), std::move(dependencies), std::move(logger)),
      _requests(_session, [this](ConnectionNotice notice) { return _dispatcher.callbackManageConnectionView(std::move(notice)); }),
      _lifecycle(_session, _requests, _dispatcher),
      _dispatcher(_session, _requests, _lifecycle, *this)
{
}
