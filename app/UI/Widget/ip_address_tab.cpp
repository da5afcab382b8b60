/*
 * Builds the IP address tab: segment fields joined by dots, the view model's connect or cancel
 * button, and a shared place for the error and connecting lines. Each field's edits go through
 * onSegmentChange, which refuses them, spreads them over the fields or moves the focus. Every
 * value change hands all field texts to the view model through fieldsChanged. render runs at
 * construction and on each changed signal, choosing the button and its action and showing the
 * status lines. The arrow and backspace keys that the fields report move the caret or the focus
 * across the parts.
 */
#include "UI/Widget/ip_address_tab.h"

#include "UI/Widget/app_theme.h"
#include "UI/Widget/connecting_line.h"
#include "UI/Widget/segment_field.h"
#include "UI/Widget/waitable_button.h"
#include "Utility/asset_file.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

IPAddressTab::IPAddressTab(std::unique_ptr<IpAddressTabViewModel> viewModel, QWidget* textContext, QWidget* parent)
    : QWidget(parent), _viewModel(std::move(viewModel))
{
    setObjectName(QStringLiteral("ipAddressTab"));
    const auto lzd = AppLocalizations::of(textContext);
    // The button labels are read once here and reused by every render.
    _connectLabel = lzd->lzdBtnConnectstart();
    _cancelLabel = lzd->lzdBtnCancel();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* header = new QLabel(lzd->lzdMsgConnectIp());
    header->setObjectName(QStringLiteral("ipAddressTabHeader"));
    header->setAlignment(Qt::AlignCenter);
    // The underline is the frame's bottom border; without a frame shape the label draws none.
    header->setFrameShape(QFrame::StyledPanel);
    header->setStyleSheet(QStringLiteral("#ipAddressTabHeader { color: %1; font-size: 14px; font-weight: bold;"
                                         " padding: 8px; border: none; border-bottom: 2px solid %2; }")
                              .arg(AppTheme::kLabel.name(), AppTheme::kAccent.name()));
    column->addWidget(header);
    auto* instruction = new QLabel(lzd->lzdMsgEnterIpAddresses());
    instruction->setWordWrap(true);
    instruction->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppTheme::kLabel.name()));
    column->addWidget(instruction);
    auto* picture = new QLabel;
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(QPixmap(assetFilePath(QStringLiteral("assets/images/IP_address_place.png"))));
    column->addWidget(picture);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* entry = new QWidget;
    entry->setObjectName(QStringLiteral("ipAddressEntry"));
    // An address reads left to right in every language.
    entry->setLayoutDirection(Qt::LeftToRight);
    entry->setStyleSheet(
        QStringLiteral("#ipAddressEntry { background: white; border: 1px solid %1; border-radius: 6px; }")
            .arg(AppTheme::kDivider.name()));
    auto* fields = new QHBoxLayout(entry);
    fields->setContentsMargins(8, 4, 8, 4);
    fields->setSpacing(2);
    for (int i = 0; i < IpAddressTabViewModel::kFields; ++i) {
        if (i > 0) {
            auto* dot = new QLabel(QStringLiteral("."));
            dot->setStyleSheet(QStringLiteral("color: %1; font-size: 22px;").arg(AppTheme::kLabel.name()));
            fields->addWidget(dot);
        }
        auto* field = new SegmentField(3, true);
        // "192.168.0.1:80" would otherwise become the other address 192.168.0.180.
        field->setRefusesStrayCharacters(true);
        field->setObjectName(QStringLiteral("ipAddressField%1").arg(i + 1));
        // No text key tells the position; the tab's heading goes with it as the description.
        field->setAccessibleName(
            QStringLiteral("IP address part %1 of %2").arg(i + 1).arg(IpAddressTabViewModel::kFields));
        field->setAccessibleDescription(lzd->lzdMsgConnectIp());
        field->setAlignment(Qt::AlignCenter);
        // The fields share the entry's width, so the dots stand evenly between them.
        field->setMinimumWidth(52);
        field->setStyleSheet(
            QStringLiteral("QLineEdit { border: none; background: transparent; font-size: 22px; color: %1; }")
                .arg(AppTheme::kLabel.name()));
        // The text and the overflow are joined so that onSegmentChange judges the edit as one
        // string.
        connect(field, &SegmentField::userEdited, this,
                [this, i](const QString& text, const QString& overflow, const QString& previous) {
                    onSegmentChange(i, text + overflow, previous);
                });
        connect(field, &SegmentField::keyDown, this, &IPAddressTab::onKeyEvent);
        connect(field, &SegmentField::valueChanged, this, [this] { _viewModel->fieldsChanged(texts()); });
        // Return in any field submits through the view model directly.
        connect(field, &QLineEdit::returnPressed, _viewModel.get(), &IpAddressTabViewModel::submit);
        _fields.append(field);
        fields->addWidget(field);
    }
    row->addWidget(entry, 1);
    // The slot follows the view model's connection state, and render picks the button it shows.
    _buttonSlot = new WaitableButtonSlot(_viewModel->states().connectionState);
    _buttonSlot->setLabelWidth(kButtonLabelWidth);
    row->addWidget(_buttonSlot);
    column->addLayout(row);

    // The error line and the connecting line share one place.
    auto* status = new QWidget;
    status->setFixedHeight(40);
    auto* layers = new QStackedLayout(status);
    // StackAll leaves both layers visible in the same 40-pixel place, so render shows or hides
    // each one on its own.
    layers->setStackingMode(QStackedLayout::StackAll);
    _error = new QLabel;
    _error->setObjectName(QStringLiteral("ipAddressError"));
    _error->setWordWrap(true);
    _error->setAlignment(Qt::AlignCenter);
    _error->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppTheme::kErrorText.name()));
    layers->addWidget(_error);
    _connecting = new ConnectingLine(lzd->lzdCapAutoConnectStatusConnect());
    layers->addWidget(_connecting);
    column->addWidget(status);
    column->addStretch(1);

    connect(_viewModel.get(), &IpAddressTabViewModel::changed, this, &IPAddressTab::render);
    render();
}

IPAddressTab::~IPAddressTab() = default;

void IPAddressTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Deferred to the next pass of the event loop so that the focus lands after showing completes.
    // The timer is bound to the first field, so it is dropped if that field goes first.
    QTimer::singleShot(0, _fields.first(), [field = _fields.first()] { field->setFocus(); });
}

QStringList IPAddressTab::texts() const
{
    QStringList result;
    for (auto* field : _fields)
        result.append(field->text());
    return result;
}

void IPAddressTab::render()
{
    // Cancel when the view model asks for it; otherwise connect, given an empty action while
    // connecting is not enabled.
    if (_viewModel->button() == IpAddressTabViewModel::Button::cancel)
        _buttonSlot->show(WaitableButton::Kind::cancel, _cancelLabel, [this] { _viewModel->pressCancelButton(); });
    else
        _buttonSlot->show(WaitableButton::Kind::connect, _connectLabel,
                          _viewModel->isConnectEnabled()
                              ? std::function<void()>([this] { _viewModel->pressConnectButton(); })
                              : std::function<void()>());
    const QString error = _viewModel->errorMessage();
    _error->setText(error);
    // The error and connecting lines are toggled independently, so both can show at once.
    _error->setVisible(!error.isEmpty());
    _connecting->setVisible(_viewModel->isConnectingShown());
}

int IPAddressTab::focusedField() const
{
    // Returns -1 when no field has the focus, and the key handlers then do nothing.
    for (int i = 0; i < _fields.size(); ++i)
        if (_fields.at(i)->hasFocus())
            return i;
    return -1;
}

void IPAddressTab::onSegmentChange(int index, const QString& edit, const QString& previous)
{
    // Without a dot, a fourth digit is refused, and a third digit in any field but the last moves
    // on. Example: typing '2' after '19' in field 0 sets field 0 to '192' and gives field 1 the
    // focus. In the last field, three digits simply stay.
    if (!edit.contains(QLatin1Char('.'))) {
        if (edit.size() > 3) {
            // More digits than a part holds: no address, so the edit is refused.
            refuse(index, previous);
            return;
        }
        if (edit.size() == 3 && index < _fields.size() - 1)
            spread(index, {edit}, true);
        return;
    }
    // A typed dot ends the part wherever the caret stood; an empty field keeps the focus, since
    // that dot followed a part after which the focus had already moved on by itself.
    if (QString(edit).remove(QLatin1Char('.')) == previous) {
        spread(index, {previous}, !previous.isEmpty());
        return;
    }
    // A pasted address is split once, so every part lands in its own field.
    QStringList parts = edit.split(QLatin1Char('.'));
    // A last dot ends its part and moves on without touching the next field.
    const bool movesOn = parts.last().isEmpty();
    if (movesOn)
        parts.removeLast();
    // More parts than fields, or a part longer than a field: no address, so the edit is refused.
    const bool fits = std::all_of(parts.cbegin(), parts.cend(), [](const QString& part) { return part.size() <= 3; });
    if (index + parts.size() > _fields.size() || !fits) {
        refuse(index, previous);
        return;
    }
    spread(index, parts, movesOn);
}

// Restores the text from before the edit and puts the caret at its end, with the focus left where
// it was.
void IPAddressTab::refuse(int index, const QString& previous)
{
    _fields.at(index)->setText(previous);
    moveCursorToEnd(index);
}

// Writes the parts into consecutive fields from index, stopping at the last field. It then focuses
// the last field written, or the one after it when movesOn and such a field exists.
void IPAddressTab::spread(int index, const QStringList& parts, bool movesOn)
{
    int target = index;
    for (int k = 0; k < parts.size() && index + k < _fields.size(); ++k) {
        target = index + k;
        _fields.at(target)->setText(parts.at(k));
    }
    // In the last field there is no next one, so movesOn leaves the focus there.
    if (movesOn && target + 1 < _fields.size())
        ++target;
    _fields.at(target)->setFocus();
    moveCursorToEnd(target);
}

void IPAddressTab::onKeyEvent(QKeyEvent* event)
{
    // Only Right, Left and Backspace act here; any other key changes nothing in this handler.
    switch (event->key()) {
    case Qt::Key_Right: moveFocusRight(); break;
    case Qt::Key_Left: moveFocusLeft(); break;
    case Qt::Key_Backspace: moveFocusPreviousSegmentAndDeleteDigit(); break;
    default: break;
    }
}

void IPAddressTab::moveFocusRight()
{
    const int index = focusedField();
    // The last field has no right neighbour, and -1 means that no field has the focus.
    if (index < 0 || index >= _fields.size() - 1)
        return;
    SegmentField* field = _fields.at(index);
    // The focus moves only once the caret is at the end of the text or the field is empty.
    if (!field->text().isEmpty() && field->cursorPosition() < field->text().size()) {
        field->setCursorPosition(field->cursorPosition());
        return;
    }
    SegmentField* next = _fields.at(index + 1);
    next->setFocus();
    // A full three-digit neighbour keeps its caret as the focus left it; a shorter one gets its
    // caret at the end.
    if (next->text().size() != 3)
        moveCursorToEnd(index + 1);
}

void IPAddressTab::moveFocusLeft()
{
    const int index = focusedField();
    // Field 0 has no left neighbour, and -1 also stops here.
    if (index < 1)
        return;
    SegmentField* field = _fields.at(index);
    // The focus moves only when the caret is at the start or the field is empty.
    if (!field->text().isEmpty() && field->cursorPosition() > 0) {
        field->setCursorPosition(field->cursorPosition());
        return;
    }
    SegmentField* previous = _fields.at(index - 1);
    previous->setFocus();
    if (previous->text().size() != 3)
        moveCursorToEnd(index - 1);
}

void IPAddressTab::moveCursorToEnd(int index)
{
    SegmentField* field = _fields.at(index);
    field->setCursorPosition(field->text().size());
}

void IPAddressTab::moveFocusPreviousSegmentAndDeleteDigit()
{
    const int index = focusedField();
    // Only a backspace at the very start of a field, with nothing selected, crosses into the
    // previous field.
    if (index < 1 || _fields.at(index)->cursorPosition() != 0 || _fields.at(index)->hasSelectedText())
        return;
    SegmentField* previous = _fields.at(index - 1);
    previous->setFocus();
    // Example: with the caret at the start of field 2 and '168' in field 1, field 1 becomes '16'
    // and takes the focus with its caret at the end. An empty previous field just takes the focus.
    if (!previous->text().isEmpty()) {
        QString text = previous->text();
        text.chop(1);
        previous->setText(text);
        moveCursorToEnd(index - 1);
    }
}
