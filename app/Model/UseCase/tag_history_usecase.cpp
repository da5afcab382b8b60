#include "Model/UseCase/tag_history_usecase.h"

TagHistoryUseCase::TagHistoryUseCase(std::unique_ptr<TagHistoryIOIF> io) : _io(std::move(io)) {}

QCoro::Task<> TagHistoryUseCase::init()
{
    co_await _io->init();
}

QCoro::Task<QList<TagInfo>> TagHistoryUseCase::getTagHistory()
{
    _tags = co_await _io->getTagHistory();
    // A copy: GCC 12 moves from a member named in co_return.
    co_return QList<TagInfo>(_tags);
}

QCoro::Task<QList<TagInfo>> TagHistoryUseCase::updateTagHistory(QString name)
{
    _io->updateTagList(_tags, name);
    // The file write is synchronous in form only, so waiting for it here does not hold the confirm.
    co_await _io->setTagHistory(_tags);
    co_return QList<TagInfo>(_tags);
}
