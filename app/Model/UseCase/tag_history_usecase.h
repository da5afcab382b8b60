/*
 * Declares the tag history use case. _tags holds the list last read by getTagHistory, and
 * updateTagHistory changes and saves that list. Calling update before any read therefore starts
 * from an empty list.
 */
#pragma once

#include "Model/GatewayInterface/tag_history_io_if.h"
#include "Model/UseCaseInterface/tag_history_usecase_if.h"

#include <memory>

class TagHistoryUseCase : public TagHistoryUseCaseIF {
public:
    explicit TagHistoryUseCase(std::unique_ptr<TagHistoryIOIF> io);

    QCoro::Task<> init() override;
    QCoro::Task<QList<TagInfo>> getTagHistory() override;
    QCoro::Task<QList<TagInfo>> updateTagHistory(QString name) override;

private:
    std::unique_ptr<TagHistoryIOIF> _io;
    QList<TagInfo> _tags;
};
