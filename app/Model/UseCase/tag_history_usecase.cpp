#include "Model/UseCase/tag_history_usecase.h"

TagHistoryUseCase::TagHistoryUseCase(std::unique_ptr<TagHistoryIOIF> io) : _io(std::move(io)) {}

QCoro::Task<> TagHistoryUseCase::init() { co_await _io->init(); }

QCoro::Task<QList<TagInfo>> TagHistoryUseCase::getTagHistory()
{
    _tags = co_await _io->getTagHistory();
    co_return _tags;
}

QCoro::Task<QList<TagInfo>> TagHistoryUseCase::updateTagHistory(QString name)
{
    _io->updateTagList(_tags, name);
    co_await _io->setTagHistory(_tags);
    co_return _tags;
}
