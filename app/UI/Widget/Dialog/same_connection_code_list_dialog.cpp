/*
 * Lists projectors that share a connection code as radio-button rows, each showing a name, a last
 * connection date and a read-only nickname, and passes the choice to the view model. render
 * rebuilds the rows only when what they show changes, then sets each radio's checked state from
 * the model's isSelected. Clicks and arrow keys both call select, and the model's changed signal
 * brings render back to show the result. rebuildRows also sets the tab order: the radios first,
 * then OK, then Cancel.
 */
#include "UI/Widget/Dialog/same_connection_code_list_dialog.h"

#include "UI/Widget/Dialog/connection_dialog_run.h"
#include "UI/Widget/Dialog/dialog_button.h"
#include "UI/Widget/app_theme.h"
#include "UI/Widget/nickname_text_field.h"
#include "l10n/app_localizations.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A horizontal rule in the divider colour, used under the message and between rows.
QFrame* line()
{
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::HLine);
    frame->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::kDivider.name()));
    return frame;
}

} // namespace

SameConnectionCodeListDialog::SameConnectionCodeListDialog(QWidget* context, std::vector<PjInfoPtr> pjInfoList,
                                                           std::shared_ptr<ConnectionRequests> requests,
                                                           std::shared_ptr<ManagedConnectionInfoListState> history,
                                                           BackgroundTasks& tasks)
    : NotificationDialog(context, new QWidget),
      _viewModel(new SameConnectionCodeListDialogViewModel(std::move(pjInfoList), std::move(requests),
                                                           std::move(history), tasks, this))
{
    setObjectName(QStringLiteral("SameConnectionCodeListDialog"));
    const auto lzd = AppLocalizations::of(context);
    // Kept for the nickname fields that rebuildRows creates on every rebuild.
    _hint = lzd->lzdCapNicknameNickname();
    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(dialogMessageLabel(lzd->lzdMultipleProjectorsSameConnectionCode()));
    column->addWidget(line());

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(240);
    // The scroll area itself takes no tab focus, so Tab goes straight to the radios.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* list = new QWidget;
    _rows = new QVBoxLayout(list);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(4);
    scroll->setWidget(list);
    // The rows lie on the dialog's own white.
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    column->addWidget(scroll);

    _ok = new DialogOkButtonWin({}, lzd->lzdBtnOk());
    _ok->setObjectName(QStringLiteral("okButton"));
    // Return from a row presses OK once a row is chosen.
    _ok->setDefault(true);
    _cancel = new DialogCancelButtonWin({}, lzd->lzdBtnCancel());
    _cancel->setObjectName(QStringLiteral("cancelButton"));
    addButtonPair(_ok, _cancel);

    connect(_viewModel, &SameConnectionCodeListDialogViewModel::changed, this, &SameConnectionCodeListDialog::render);
    connect(_viewModel, &SameConnectionCodeListDialogViewModel::closeRequested, this,
            [this](int result) { closeConnectionDialog(this, result); });
    render();
}

QWidget* SameConnectionCodeListDialog::firstControl() const
{
    // Prefers the checked radio, then the first one; with no rows it returns null.
    for (auto* radio : _radios)
        if (radio->isChecked())
            return radio;
    return _radios.isEmpty() ? nullptr : _radios.first();
}

bool SameConnectionCodeListDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A watched object that is not one of the radios gives -1, since qobject_cast returns null and
    // the list holds no null.
    const int position = _radios.indexOf(qobject_cast<QRadioButton*>(watched));
    if (position < 0 || event->type() != QEvent::KeyPress)
        return NotificationDialog::eventFilter(watched, event);
    // The arrow keys move the choice along the list, as in any group of radio buttons.
    int step = 0;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left: step = -1; break;
    case Qt::Key_Down:
    case Qt::Key_Right: step = 1; break;
    // Keys other than the arrows go on to the base class.
    default: return NotificationDialog::eventFilter(watched, event);
    }
    // Clamped without wrapping. Example: with 3 rows, Down on position 2 gives qBound(0, 3, 2) =
    // 2, and Up on position 0 stays at 0.
    const int target = qBound(0, position + step, int(_radios.size()) - 1);
    _radios.at(target)->setFocus(Qt::TabFocusReason);
    // Selects through the model as a click would; the resulting render then checks the radio.
    _viewModel->select(target);
    return true;
}

void SameConnectionCodeListDialog::render()
{
    const auto rows = _viewModel->rows();
    // Compared with the rows last built, so a change of selection alone keeps the existing
    // widgets.
    if (!sameContent(rows, _shownRows))
        rebuildRows(rows);
    // After any rebuild there is one radio per row, so each index is valid.
    for (int position = 0; position < rows.size(); ++position)
        _radios.at(position)->setChecked(rows.at(position).isSelected);
    _ok->setAction(_viewModel->isOkButtonEnabled() ? std::function<void()>([this] { _viewModel->pressOkButton(); })
                                                   : std::function<void()>());
    _cancel->setAction(_viewModel->isCancelButtonEnabled()
                           ? std::function<void()>([this] { _viewModel->pressCancelButton(); })
                           : std::function<void()>());
}

bool SameConnectionCodeListDialog::sameContent(const QList<SameConnectionCodeListDialogViewModel::Row>& a,
                                               const QList<SameConnectionCodeListDialogViewModel::Row>& b)
{
    if (a.size() != b.size())
        return false;
    // isSelected is left out of the comparison, so choosing a row never rebuilds the list.
    for (int i = 0; i < a.size(); ++i)
        if (a.at(i).pjName != b.at(i).pjName || a.at(i).lastConnectionDate != b.at(i).lastConnectionDate ||
            a.at(i).nickname != b.at(i).nickname)
            return false;
    return true;
}

void SameConnectionCodeListDialog::rebuildRows(const QList<SameConnectionCodeListDialogViewModel::Row>& rows)
{
    // Only a change of what the rows show rebuilds them; a choice keeps them and their focus.
    _shownRows = rows;
    // Rows go later: the radio button that asked for this render may still be in its click.
    while (QLayoutItem* item = _rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden at once, so the old rows vanish from view even though their deletion waits.
            widget->hide();
            widget->deleteLater();
        }
        // Deletes only the layout item; the widget it held is deleted later through deleteLater.
        delete item;
    }
    _radios.clear();
    for (int position = 0; position < rows.size(); ++position) {
        const auto& row = rows.at(position);
        // Dividers go only between rows, never above the first one.
        if (position > 0)
            _rows->addWidget(line());
        auto* item = new QWidget;
        auto* layout = new QHBoxLayout(item);
        layout->setContentsMargins(0, 4, 0, 4);
        // Radio buttons of one name are chosen together, so they are not an exclusive group.
        auto* radio = new QRadioButton;
        radio->setAutoExclusive(false);
        radio->setAccessibleName(row.pjName);
        // Routes the radio's key presses to this dialog's eventFilter, which handles the arrow
        // keys.
        radio->installEventFilter(this);
        radio->setCursor(Qt::PointingHandCursor);
        // The position is captured by value; a change in the rows rebuilds every radio, so each
        // index keeps matching its row.
        connect(radio, &QRadioButton::clicked, _viewModel, [this, position] { _viewModel->select(position); });
        _radios.append(radio);
        layout->addWidget(radio);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new QLabel;
        // The label shows the name elided to 160 pixels, while the radio's accessible name keeps
        // the full name.
        name->setText(name->fontMetrics().elidedText(row.pjName, Qt::ElideRight, 160));
        name->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(AppTheme::kLabel.name()));
        texts->addWidget(name);
        auto* date = new QLabel(row.lastConnectionDate);
        date->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(AppTheme::kHintText.name()));
        // Without a date the name stands level with its radio button.
        if (row.lastConnectionDate.isEmpty())
            date->hide();
        texts->addWidget(date);
        layout->addLayout(texts, 1);
        layout->addWidget(new ReadOnlyNicknameTextField(row.nickname, _hint));
        _rows->addWidget(item);
    }
    // The stretch keeps the rows at the top when they are shorter than the scroll area.
    _rows->addStretch(1);
    // The keys go down the list and then to the buttons.
    QWidget* previous = nullptr;
    // Each widget in the chain is set to follow the one before it.
    for (QWidget* next : QList<QWidget*>(_radios.begin(), _radios.end()) + QList<QWidget*>{_ok, _cancel}) {
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }
}

QCoro::Task<int> showSameConnectionCodeListDialog(QWidget* context, std::vector<PjInfoPtr> pjInfoList,
                                                  std::shared_ptr<ConnectionRequests> requests,
                                                  std::shared_ptr<ManagedConnectionInfoListState> history,
                                                  BackgroundTasks& tasks)
{
    auto* dialog = new SameConnectionCodeListDialog(context, std::move(pjInfoList), std::move(requests),
                                                    std::move(history), tasks);
    // The dialog's result passes through unchanged for dialogResult to interpret.
    const int result = co_await runConnectionDialog(dialog);
    co_return result;
}
