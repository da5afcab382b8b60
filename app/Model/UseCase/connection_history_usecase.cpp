#include "Model/UseCase/connection_history_usecase.h"

#include "Model/Gateway/connection_history_io.h"
#include "Utility/logger.h"
#include "Utility/service_locator.h"

QCoro::Task<std::shared_ptr<ConnectionHistoryUseCaseIF>> ConnectionHistoryUseCase::create(FileFactory makeFile)
{
    auto& locator = ServiceLocator::instance();
    if (locator.isRegistered<ConnectionHistoryUseCaseIF>())
        co_return locator.get<ConnectionHistoryUseCaseIF>();
    auto useCase = std::make_shared<ConnectionHistoryUseCase>(
        std::make_unique<ConnectionHistoryIO>(makeFile(), Logger("ConnectionHistoryIO")));
    locator.registerSingleton<ConnectionHistoryUseCaseIF>(useCase);
    co_await useCase->init();
    co_return useCase;
}

ConnectionHistoryUseCase::ConnectionHistoryUseCase(std::unique_ptr<ConnectionHistoryIOIF> io) : _io(std::move(io))
{
}

QCoro::Task<> ConnectionHistoryUseCase::init()
{
    co_await _io->init();
    _history = co_await _io->getConnectionHistory();
}

QCoro::Task<QList<ConnectionHistoryInfo>> ConnectionHistoryUseCase::getConnectionHistory()
{
    co_return co_await _io->getConnectionHistory();
}

QList<ConnectionHistoryInfo> ConnectionHistoryUseCase::addConnectionHistoryInfo(const ConnectionHistoryInfo& entry)
{
    _history = _io->addConnectionHistoryInfo(_history, entry);
    scheduleWrite(_history);
    return _history;
}

QList<ConnectionHistoryInfo> ConnectionHistoryUseCase::updateConnectionHistoryList(
    const ConnectionHistoryInfo& changed, bool isUnPinned, int prevPinIndex)
{
    _history = _io->updateConnectionHistoryList(_history, changed, isUnPinned, prevPinIndex);
    scheduleWrite(_history);
    return _history;
}

void ConnectionHistoryUseCase::scheduleWrite(QList<ConnectionHistoryInfo> list)
{
    _pendingWrites.push_back(std::move(list));
    if (!_isWriting)
        drainWrites(); // not awaited: the caller gets its list at once
}

QCoro::Task<> ConnectionHistoryUseCase::drainWrites()
{
    _isWriting = true;
    while (!_pendingWrites.empty()) {
        QList<ConnectionHistoryInfo> next = std::move(_pendingWrites.front());
        _pendingWrites.pop_front();
        co_await _io->setConnectionHistory(std::move(next));
    }
    _isWriting = false;
}
