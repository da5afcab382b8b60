#pragma once

#include "Entity/tag_info.h"

#include <QCoroTask>
#include <QList>

// The recent tags in "tag_history.json", newest first.
class TagHistoryIOIF {
public:
    virtual ~TagHistoryIOIF() = default;

    // Binds the file, creating it empty when missing; a failure is only logged.
    virtual QCoro::Task<> init() = 0;
    // Empty for an empty, unreadable or malformed file.
    virtual QCoro::Task<QList<TagInfo>> getTagHistory() = 0;
    // A failure is only logged.
    virtual QCoro::Task<> setTagHistory(QList<TagInfo> list) = 0;
    // Moves or puts the name first, keeps at most ten entries and renumbers them; changes the
    // list in place and returns it.
    virtual QList<TagInfo>& updateTagList(QList<TagInfo>& list, const QString& name) const = 0;
};
