/*
 * Builds the parts in member order. The arbiter's notice callback reaches _dispatcher, which is
 * built last, so that callback may only run after construction ends.
 */
#include "UI/ViewModel/connection_manager.h"

ConnectionManager::ConnectionManager(std::shared_ptr<ConnectionDialogs> context, Dependencies dependencies,
                                     Logger logger)
    : _session(std::move(context), std::move(dependencies), std::move(logger)),
      _requests(
          _session,
          [this](ConnectionNotice notice) { return _dispatcher.callbackManageConnectionView(std::move(notice)); }),
      _lifecycle(_session, _requests, _dispatcher),
      _dispatcher(_session, _requests, *this)
{
}
