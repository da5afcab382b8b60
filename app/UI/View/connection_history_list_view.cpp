#include "UI/View/connection_history_list_view.h"

#include "UI/Widget/app_theme.h"
#include "UI/Widget/slide_in_effect.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kSlideInMs = 700;

} // namespace

ProjectorListView::ProjectorListView(std::shared_ptr<ManagedConnectionInfoListState> list, MakeRow makeRow,
                                     HistoryRowTexts texts, const QString& heading, QWidget* parent)
    : QWidget(parent), _list(std::move(list)), _makeRow(std::move(makeRow)), _texts(std::move(texts))
{
    setObjectName(QStringLiteral("projectorListView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    auto* title = new QLabel(heading);
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: bold;").arg(AppTheme::kLabel.name()));
    outer->addWidget(title);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* content = new QWidget;
    _column = new QVBoxLayout(content);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(4);
    _column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    _listener = _list->addListener([this](const auto&, const auto&) { rebuild(); });
    // Rows present now appear at once; a row added later slides in. The newest list view on
    // screen animates; one that is gone (a leaving view may outlive its successor) does nothing.
    _list->setRowAnimations({[view = QPointer<ProjectorListView>(this)](int position) {
                                 if (view && position < view->_rows.size())
                                     SlideInEffect::slideIn(view->_rows.at(position), kSlideInMs);
                             },
                             {}});
    rebuild();
}

namespace {

// The same projector as a reconnection tells it: the same name, and the same unique id or address.
bool sameProjector(const ConnectionHistoryInfo& a, const ConnectionHistoryInfo& b)
{
    return a.pjName == b.pjName && (a.uniqInfo == b.uniqInfo || a.ipAddress == b.ipAddress);
}

} // namespace

void ProjectorListView::rebuild()
{
    noteFocus();
    const auto& rows = _list->rows();
    _shown = rows;
    // Row views stay at their places and are given the row now at that place.
    while (_rows.size() > rows.size())
        _rows.takeLast()->deleteLater();
    for (int position = 0; position < rows.size(); ++position) {
        if (position < _rows.size()) {
            _rows.at(position)->showRow(rows.at(position).index);
            continue;
        }
        // Made inside the list: a row without a parent would show as a window of its own for a
        // moment and take the activation from the application's window.
        auto* item = new ConnectionHistoryListItem(_makeRow(rows.at(position).index), _texts, _column->parentWidget());
        _column->insertWidget(position, item);
        _rows.append(item);
    }
    moveFocus();
}

void ProjectorListView::noteFocus()
{
    for (int position = 0; position < _rows.size() && position < _shown.size(); ++position) {
        auto* place = _rows.at(position);
        const auto part = place->focusedPart();
        if (part == ConnectionHistoryListItem::Part::none)
            continue;
        // Still waiting there for its projector to come back.
        if (place == _waitingPlace && part == ConnectionHistoryListItem::Part::row)
            return;
        _waitingPlace = nullptr;
        _focused = FocusedProjector{_shown.at(position).connectionHistoryInfo, part};
        return;
    }
    _focused.reset();
    _waitingPlace = nullptr;
}

void ProjectorListView::moveFocus()
{
    if (!_focused)
        return;
    ConnectionHistoryListItem* left = nullptr;
    for (int position = 0; position < _rows.size(); ++position) {
        auto* place = _rows.at(position);
        if (sameProjector(_shown.at(position).connectionHistoryInfo, _focused->entry)) {
            _waitingPlace = nullptr;
            if (place->focusedPart() != _focused->part)
                place->takeFocus(_focused->part);
            return;
        }
        if (place->focusedPart() != ConnectionHistoryListItem::Part::none)
            left = place;
    }
    // Out of the list for now: the focus waits on the row of the place it was in, where no key
    // acts on another projector.
    if (!_waitingPlace)
        _waitingPlace = left;
    if (_waitingPlace)
        _waitingPlace->takeFocus(ConnectionHistoryListItem::Part::row);
}
