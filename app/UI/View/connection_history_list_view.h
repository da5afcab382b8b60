#pragma once

#include "UI/State/subscription.h"
#include "UI/Widget/connection_history_list_item.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

// The history heading and its rows, rebuilt whenever the row list is published; it scrolls
// when the rows do not fit.
class ProjectorListView : public QWidget {
    Q_OBJECT
public:
    using MakeRow = std::function<std::unique_ptr<ConnectionHistoryListItemViewModel>(int itemId)>;

    ProjectorListView(std::shared_ptr<ManagedConnectionInfoListState> list, MakeRow makeRow, HistoryRowTexts texts,
                      const QString& heading, QWidget* parent = nullptr);

    QList<ConnectionHistoryListItem*> rows() const { return _rows; }

private:
    void rebuild();

    std::shared_ptr<ManagedConnectionInfoListState> _list;
    MakeRow _makeRow;
    HistoryRowTexts _texts;
    QVBoxLayout* _column;
    QList<ConnectionHistoryListItem*> _rows;
    // Last, so each listener ends before the members it uses.
    Subscription _listener;
};
