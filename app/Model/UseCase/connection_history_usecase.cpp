/*
 * Keeps one shared in-memory copy of the connection history and mirrors each change to the history
 * file in the background. create builds and registers the single instance and then loads the copy.
 * Adding and updating compute the new list through the IO object from the copy, store it, and
 * queue it for writing. writePending drains that queue one list at a time, so the file sees
 * changes in the order they were made, while callers get the new list at once.
 */
#include "Model/UseCase/connection_history_usecase.h"

#include "Model/Driver/support_directory_io.h"
#include "Model/Gateway/connection_history_io.h"
#include "Utility/service_locator.h"

QCoro::Task<std::shared_ptr<ConnectionHistoryUseCaseIF>> ConnectionHistoryUseCase::create(FileIOMaker makeFileIO)
{
    auto& locator = ServiceLocator::instance();
    if (locator.isRegistered<ConnectionHistoryUseCaseIF>())
        co_return locator.get<ConnectionHistoryUseCaseIF>();

    const Logger logger("ConnectionHistoryIO");
    // A caller or test can supply its own file object; otherwise the support-directory file is
    // used.
    auto file = makeFileIO ? makeFileIO(logger) : std::make_unique<SupportDirectoryIO>(logger);
    auto useCase =
        std::make_shared<ConnectionHistoryUseCase>(std::make_unique<ConnectionHistoryIO>(std::move(file), logger));
    // Registered before loading, so a caller that arrives meanwhile gets this instance.
    locator.registerSingleton<ConnectionHistoryUseCaseIF>(useCase);
    co_await useCase->_init();
    co_return useCase;
}

ConnectionHistoryUseCase::ConnectionHistoryUseCase(std::unique_ptr<ConnectionHistoryIOIF> io) : _io(std::move(io)) {}

QCoro::Task<> ConnectionHistoryUseCase::_init()
{
    co_await _io->init();
    _history = co_await _io->getConnectionHistory();
}

QCoro::Task<QList<ConnectionHistoryInfo>> ConnectionHistoryUseCase::getConnectionHistory()
{
    // Asks the IO object again instead of returning the in-memory copy.
    co_return co_await _io->getConnectionHistory();
}

QList<ConnectionHistoryInfo> ConnectionHistoryUseCase::addConnectionHistoryInfo(const ConnectionHistoryInfo& newInfo)
{
    replaceHistory(_io->addConnectionHistoryInfo(_history, newInfo));
    return _history;
}

QList<ConnectionHistoryInfo> ConnectionHistoryUseCase::updateConnectionHistoryList(const ConnectionHistoryInfo& changed,
                                                                                   bool isUnPinned, int prevPinIndex)
{
    replaceHistory(_io->updateConnectionHistoryList(_history, changed, isUnPinned, prevPinIndex));
    return _history;
}

void ConnectionHistoryUseCase::replaceHistory(QList<ConnectionHistoryInfo> history)
{
    _history = std::move(history);
    _pendingWrites.push_back(_history);
    // While a writer is running, it picks up the newly queued list in its loop, so only one writer
    // is started at a time.
    if (!_writing)
        _tasks.start(writePending(), "Writing the connection history"); // the caller does not wait for the file
}

QCoro::Task<> ConnectionHistoryUseCase::writePending()
{
    // shared_from_this throws std::bad_weak_ptr when the instance is not owned by a shared_ptr.
    const auto self = shared_from_this();
    _writing = true;
    while (!_pendingWrites.empty()) {
        // The list is taken and popped before the await, so a list queued during the write joins
        // the queue behind it and the loop still reaches it.
        QList<ConnectionHistoryInfo> list = std::move(_pendingWrites.front());
        _pendingWrites.pop_front();
        co_await _io->setConnectionHistory(std::move(list));
    }
    // Cleared only once the queue is empty, so the next replaceHistory starts a new writer.
    _writing = false;
}
