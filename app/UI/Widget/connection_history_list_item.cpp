/*
 * Draws one row of the connection history from a ConnectionHistoryListItemViewModel: pin, name,
 * share button, date, connected mark, nickname field, the waitable connect, cancel or disconnect
 * button and a status area below. The widgets report presses, pointer moves, focus changes and the
 * nickname on focus loss to the view model. The view model's changed signal drives render, which
 * rereads every shown value from it. showRow points the same widget at another item, first ending
 * any nickname edit, and then schedules a deferred frame check that loads the nickname. The status
 * area is rebuilt as a gap or as an error line plus progress line whenever the focused flag flips.
 */
#include "UI/Widget/connection_history_list_item.h"

#include "UI/Widget/app_theme.h"
#include "UI/Widget/connecting_line.h"
#include "UI/Widget/cross_fade_switcher.h"
#include "UI/Widget/nickname_text_field.h"
#include "UI/Widget/pin_button.h"
#include "UI/Widget/share_screen_button.h"
#include "UI/Widget/waitable_button.h"
#include "Utility/asset_file.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSizePolicy>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Length of the status cross-fade in ms. kGapHeight is the collapsed gap and also the status
// area's minimum height.
constexpr int kStatusFadeMs = 100;
constexpr int kGapHeight = 4;

// Hidden but still taking its room.
void keepRoom(QWidget* widget)
{
    // A size policy that retains its size when hidden keeps the widget's space in the layout.
    // Hiding the connected mark or the button slot then shifts nothing else in the row.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace

ConnectionHistoryListItem::ConnectionHistoryListItem(std::unique_ptr<ConnectionHistoryListItemViewModel> viewModel,
                                                     HistoryRowTexts texts, QWidget* parent)
    : QWidget(parent), _viewModel(std::move(viewModel)), _texts(std::move(texts))
{
    setObjectName(QStringLiteral("connectionHistoryListItem"));
    setCursor(Qt::PointingHandCursor);
    // A stop of its own for the keyboard: the row expands there, and its pin, nickname and
    // button follow in the tab order.
    setFocusPolicy(Qt::TabFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(4);

    auto* first = new QHBoxLayout;
    // The pin button and the still pin label share one place. render shows exactly one of them,
    // depending on isPinButtonShown.
    _pin = new PinButton(false, [this] { _viewModel->pressPinButton(); });
    first->addWidget(_pin);
    _stillPin = new QLabel;
    _stillPin->setFixedSize(22, 22);
    _stillPin->setScaledContents(true);
    _stillPin->setPixmap(QPixmap(assetFilePath(QStringLiteral("assets/images/pinning_unfocus.png"))));
    first->addWidget(_stillPin);
    _name = new QLabel;
    _name->setObjectName(QStringLiteral("pjName"));
    _name->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: bold;").arg(AppTheme::kLabel.name()));
    first->addWidget(_name, 1);
    _share = new ShareScreenButton(false, _texts.share, _texts.stop, [this] { _viewModel->pressShareButton(); });
    first->addWidget(_share);
    column->addLayout(first);

    auto* second = new QHBoxLayout;
    auto* dates = new QVBoxLayout;
    dates->setSpacing(0);
    _date = new QLabel;
    // The hint grey and the plain accent are too faint on the row's blue backgrounds.
    _date->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(AppTheme::kLabel.name()));
    dates->addWidget(_date);
    _connected = new QLabel(_texts.connected);
    _connected->setObjectName(QStringLiteral("connectedLabel"));
    _connected->setStyleSheet(
        QStringLiteral("color: %1; font-size: 11px; font-weight: bold;").arg(AppTheme::kAccentPressed.name()));
    keepRoom(_connected);
    dates->addWidget(_connected);
    second->addLayout(dates, 1);
    _nickname = new NicknameTextField(_texts.nicknameHint);
    second->addWidget(_nickname);
    // The slot gets the view model's connection state. render later fills it with the button kind,
    // text and action.
    _buttonSlot = new WaitableButtonSlot(_viewModel->connectionState());
    keepRoom(_buttonSlot);
    second->addWidget(_buttonSlot);
    column->addLayout(second);

    // Collapsed, a small gap; expanded, the status line. Each change cross-fades.
    _statusSwitch = new CrossFadeSwitcher(kStatusFadeMs);
    _statusSwitch->setObjectName(QStringLiteral("rowStatus"));
    // An empty status line keeps the gap's room, so an expanded row is never the shorter one.
    _statusSwitch->setMinimumHeight(kGapHeight);
    // The row starts with the gap. render swaps in the status line whenever the focused flag
    // differs from _isStatusShown.
    _statusSwitch->setChild(makeStatusChild(false));
    column->addWidget(_statusSwitch);

    QLineEdit* input = _nickname->input();
    // Return ends the edit by dropping the focus. That fires the focusChanged handler below, which
    // hands the nickname to the view model.
    connect(input, &QLineEdit::returnPressed, input, [input] { input->clearFocus(); });
    // Listens to every focus change in the application. The nickname is reported whenever the
    // focus leaves its input. Entering and leaving the row are reported only on a change of
    // _hasFocusWithin, and leaving passes whether the pointer is still over the row.
    connect(qApp, &QApplication::focusChanged, this, [this, input](QWidget* old, QWidget*) {
        if (old == input)
            _viewModel->nicknameFocusLost(input->text());
        // Where the focus is now, not where the report says it went: a handler may have moved it
        // on before this report arrives (a pressed button disables itself, and its slot takes the
        // focus back from the next row).
        const QWidget* focused = QApplication::focusWidget();
        const bool within = focused && (focused == this || isAncestorOf(focused));
        if (within == _hasFocusWithin)
            return;
        _hasFocusWithin = within;
        if (within)
            _viewModel->focusEntered();
        else
            _viewModel->focusLeft(underMouse());
    });
    connect(_viewModel.get(), &ConnectionHistoryListItemViewModel::changed, this, &ConnectionHistoryListItem::render);
    // The first render shows the view model's current state before any changed signal arrives.
    render();
}

ConnectionHistoryListItem::~ConnectionHistoryListItem()
{
    // Done in the body, before the members and then the QWidget base are torn down. Deleting the
    // children in the base destructor can move the focus, and the handler would then call into a
    // view model that is already destroyed.
    disconnect(qApp, nullptr, this, nullptr);
}

QLabel* ConnectionHistoryListItem::errorLine() const
{
    // The error label of the status line built most recently. render checks it for null before
    // use.
    return _error;
}

QWidget* ConnectionHistoryListItem::makeStatusChild(bool statusLine)
{
    // false gives a blank of fixed gap height. true builds the error label and the progress line
    // and stores them in _error and _connecting for render to update.
    auto* child = new QWidget;
    if (!statusLine) {
        child->setFixedHeight(kGapHeight);
        return child;
    }
    auto* lines = new QVBoxLayout(child);
    lines->setContentsMargins(0, 0, 0, 0);
    _error = new QLabel;
    _error->setObjectName(QStringLiteral("rowError"));
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppTheme::kErrorText.name()));
    lines->addWidget(_error);
    _connecting = new ConnectingLine(_texts.connecting);
    lines->addWidget(_connecting);
    return child;
}

void ConnectionHistoryListItem::showRow(int itemId)
{
    // A nickname under edit belongs to the row it was typed for: it is stored there before
    // this place shows another row.
    if (itemId != _viewModel->itemId() && _nickname->input()->hasFocus())
        _nickname->input()->clearFocus();
    _viewModel->setItemId(itemId);
    // The frame check runs on a later turn of the event loop and loads the new item's nickname.
    scheduleFrameCheck();
}

ConnectionHistoryListItem::Part ConnectionHistoryListItem::focusedPart() const
{
    // Maps the focus widget to a Part that takeFocus can restore. Anything else, including the
    // nickname field, gives none.
    const QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return Part::none;
    if (focused == this)
        return Part::row;
    if (focused == _pin)
        return Part::pin;
    if (focused == _share)
        return Part::share;
    // The slot holds the focus while its button waits for the connection state.
    if (focused == _buttonSlot || focused == _buttonSlot->button())
        return Part::button;
    return Part::none;
}

void ConnectionHistoryListItem::takeFocus(Part part)
{
    // The row first: it expands on the focus, which shows its buttons.
    setFocus(Qt::OtherFocusReason);
    QWidget* target = part == Part::pin      ? static_cast<QWidget*>(_pin)
                      : part == Part::share  ? static_cast<QWidget*>(_share)
                      : part == Part::button ? static_cast<QWidget*>(_buttonSlot->button())
                                             : nullptr;
    // A part that is hidden or disabled is skipped, and the focus stays on the row.
    if (target && target->isVisible() && target->isEnabled())
        target->setFocus(Qt::OtherFocusReason);
}

void ConnectionHistoryListItem::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The frame check skips hidden rows, so it is scheduled again once the row appears.
    scheduleFrameCheck();
}

void ConnectionHistoryListItem::scheduleFrameCheck()
{
    // The zero-delay single shot runs after the current event. The check returns without effect
    // when the item has no row or the widget is hidden.
    QTimer::singleShot(0, this, [this] {
        const auto found = _viewModel->row();
        if (!found || !isVisible())
            return;
        const QString nickname = _viewModel->frameCheck();
        // A nickname being typed is kept: it is stored when the field loses the focus.
        if (!_nickname->input()->hasFocus())
            _nickname->input()->setText(nickname);
    });
}

void ConnectionHistoryListItem::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Repaints so that paintEvent adds or removes the focus frame.
    update();
}

void ConnectionHistoryListItem::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void ConnectionHistoryListItem::enterEvent(QEnterEvent*)
{
    // Only the pointer movement is reported here. Whether the row counts as focused is decided by
    // the view model and comes back through render.
    _viewModel->pointerEntered();
}

void ConnectionHistoryListItem::leaveEvent(QEvent*)
{
    _viewModel->pointerLeft();
}

void ConnectionHistoryListItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The background uses kHover while the view model reports the row focused and kHighlight
    // otherwise. The 2 px accent frame appears only while the row widget itself has the keyboard
    // focus, inset by 1 px so the pen stays inside the rectangle.
    painter.fillRect(rect(), _viewModel->isFocused() ? AppTheme::kHover : AppTheme::kHighlight);
    if (hasFocus()) {
        painter.setPen(QPen(AppTheme::kAccent, 2));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void ConnectionHistoryListItem::render()
{
    const auto row = _viewModel->row();
    // An item without a row hides the whole widget, and none of its parts are updated.
    setVisible(row.has_value());
    if (!row)
        return;
    const auto& info = row->connectionHistoryInfo;
    const bool focused = _viewModel->isFocused();
    _pin->setVisible(_viewModel->isPinButtonShown());
    _pin->setPinned(info.isPinned);
    _stillPin->setVisible(!_viewModel->isPinButtonShown());
    // The visible name is elided at 260 px, while the accessible name keeps the full text.
    _name->setText(_name->fontMetrics().elidedText(info.pjName, Qt::ElideRight, 260));
    setAccessibleName(info.pjName);
    _share->setVisible(_viewModel->isShareButtonShown());
    _share->setSharingScreen(_viewModel->isSharingScreen());
    _date->setText(info.lastConnectionDate);
    _connected->setVisible(row->connectionState == ConnectionListState::connected);
    _nickname->setRowFocused(focused);
    // The button slot shows only while the row is focused, and keepRoom holds its space otherwise.
    _buttonSlot->setVisible(focused);
    using Button = ConnectionHistoryListItemViewModel::Button;
    const Button button = _viewModel->button();
    // Any view-model button other than disconnect or cancel maps to connect.
    const auto kind = button == Button::disconnect ? WaitableButton::Kind::disconnect
                      : button == Button::cancel   ? WaitableButton::Kind::cancel
                                                   : WaitableButton::Kind::connect;
    // Returns the press only while isButtonEnabled is true and an empty function otherwise. The
    // connect case does not use it, so its press is always passed.
    const auto action = [this](std::function<void()> press) {
        return _viewModel->isButtonEnabled() ? std::move(press) : std::function<void()>();
    };
    switch (kind) {
    case WaitableButton::Kind::disconnect:
        _buttonSlot->show(kind, _texts.disconnect, action([this] { _viewModel->pressDisconnectButton(); }));
        break;
    case WaitableButton::Kind::cancel:
        _buttonSlot->show(kind, _texts.cancel, action([this] { _viewModel->pressCancelButton(); }));
        break;
    case WaitableButton::Kind::connect:
        _buttonSlot->show(kind, _texts.connect, [this] { _viewModel->pressConnectButton(); });
        break;
    }
    // The status child is rebuilt only when the focused flag flips, so each flip runs one
    // cross-fade rather than one per render.
    if (focused != _isStatusShown) {
        _isStatusShown = focused;
        _statusSwitch->setChild(makeStatusChild(focused));
    }
    // Error and progress lines are updated only after a status line has been built. An empty
    // message hides the error label.
    if (_error) {
        const QString error = _viewModel->errorMessage();
        _error->setText(error);
        _error->setVisible(!error.isEmpty());
        _connecting->setVisible(_viewModel->isConnectingShown());
    }
    update();
}
