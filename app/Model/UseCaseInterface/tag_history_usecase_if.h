#pragma once

#include "Entity/tag_info.h"

#include <QCoroTask>
#include <QList>

// The recent tags of one tag field, in memory and in "tag_history.json".
class TagHistoryUseCaseIF {
public:
    virtual ~TagHistoryUseCaseIF() = default;

    virtual QCoro::Task<> init() = 0;
    // Reads the file and keeps what it holds as the current list.
    virtual QCoro::Task<QList<TagInfo>> getTagHistory() = 0;
    // Puts the name first in the current list; the file follows without being waited for.
    virtual QCoro::Task<QList<TagInfo>> updateTagHistory(QString name) = 0;
};
