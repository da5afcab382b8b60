#pragma once

#include "UI/State/subscription.h"
#include "UI/Widget/connection_history_list_item.h"

#include <QWidget>

#include <QPointer>

#include <functional>
#include <optional>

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
    // The projector whose row had the keyboard focus, and where in the row.
    struct FocusedProjector {
        ConnectionHistoryInfo entry;
        ConnectionHistoryListItem::Part part;
    };

    void rebuild();
    void noteFocus();
    void moveFocus();

    std::shared_ptr<ManagedConnectionInfoListState> _list;
    MakeRow _makeRow;
    HistoryRowTexts _texts;
    QVBoxLayout* _column;
    QList<ConnectionHistoryListItem*> _rows;
    // The rows as the places show them: the list is already the new one when it is published.
    QList<ManagedConnectionInfo> _shown;
    std::optional<FocusedProjector> _focused;
    // The place that keeps the focus while its projector is out of the list (a reconnection
    // takes the row out, then puts it back on top).
    QPointer<ConnectionHistoryListItem> _waitingPlace;
    // Last, so each listener ends before the members it uses.
    Subscription _listener;
};
