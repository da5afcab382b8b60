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

void ProjectorListView::rebuild()
{
    const auto& rows = _list->rows();
    // The focus follows its projector to the place the re-sort gives it.
    ConnectionHistoryListItem* focusedPlace = nullptr;
    QWidget* focusedPart = nullptr;
    for (auto* place : _rows) {
        if (QWidget* part = place->focusedPart()) {
            focusedPlace = place;
            focusedPart = part;
        }
    }
    const int focusedItem = focusedPlace ? focusedPlace->viewModel().itemId() : -1;
    // Row views stay at their places and are given the row now at that place.
    while (_rows.size() > rows.size())
        _rows.takeLast()->deleteLater();
    for (int position = 0; position < rows.size(); ++position) {
        if (position < _rows.size()) {
            _rows.at(position)->showRow(rows.at(position).index);
            continue;
        }
        auto* item = new ConnectionHistoryListItem(_makeRow(rows.at(position).index), _texts);
        _column->insertWidget(position, item);
        _rows.append(item);
    }
    if (!focusedPlace)
        return;
    for (auto* place : _rows) {
        if (place != focusedPlace && place->viewModel().itemId() == focusedItem) {
            place->takeFocus(*focusedPlace, focusedPart);
            break;
        }
    }
}
