/*
 * Declares the tag history store, which keeps up to kMaxTags recent tags through a support
 * directory driver it owns and logs its own failures.
 */
#pragma once

#include "Model/DriverInterface/support_directory_io_if.h"
#include "Model/GatewayInterface/tag_history_io_if.h"
#include "Utility/logger.h"

#include <memory>

// Keeps the recent tags as one compact JSON array in "tag_history.json".
class TagHistoryIO : public TagHistoryIOIF {
public:
    static constexpr const char* kFileName = "tag_history.json";
    static constexpr int kMaxTags = 10;

    TagHistoryIO(std::unique_ptr<SupportDirectoryIOIF> supportDirectoryIO, Logger logger);

    QCoro::Task<> init() override;
    QCoro::Task<QList<TagInfo>> getTagHistory() override;
    QCoro::Task<> setTagHistory(QList<TagInfo> list) override;
    // Edits the caller's list in place and returns that same list.
    QList<TagInfo>& updateTagList(QList<TagInfo>& list, const QString& name) const override;

private:
    std::unique_ptr<SupportDirectoryIOIF> _supportDirectoryIO;
    Logger _logger;
};
