/*
 * Builds the keyword dialog from one-digit SegmentField boxes, a three-page status stack, a
 * picture and OK and Cancel, and keeps all state in the view model. Every box text change sends
 * the texts of all boxes to the view model. The model's changed signal drives render, which sets
 * the button actions and the status page. keywordCleared empties the boxes, and closeRequested
 * ends the dialog with its result. The box handlers move the focus forward after typing or
 * pasting, and back after Backspace in an empty box.
 */
#include "UI/Widget/Dialog/keyword_dialog.h"

#include "UI/Widget/Dialog/connection_dialog_run.h"
#include "UI/Widget/Dialog/dialog_button.h"
#include "UI/Widget/app_theme.h"
#include "UI/Widget/connecting_line.h"
#include "UI/Widget/segment_field.h"
#include "Utility/asset_file.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The order must match the addWidget calls on _status: index 0 is the blank page, 1 the connecting
// line, 2 the mismatch label.
enum KeywordStatusPage { kKeywordStatusNone, kKeywordConnecting, kKeywordMismatch };

QString boxStyle()
{
    return QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 4px; background: white;"
                          " font-size: 22px; color: %2; }"
                          "QLineEdit:focus { border: 2px solid %3; }")
        .arg(AppTheme::kDivider.name(), AppTheme::kLabel.name(), AppTheme::kAccent.name());
}

} // namespace

KeyWordDialog::KeyWordDialog(QWidget* context, PjInfoPtr pjInfo, std::shared_ptr<ConnectionRequests> requests,
                             BackgroundTasks& tasks)
    : NotificationDialog(context, new QWidget),
      _viewModel(new KeyWordDialogViewModel(std::move(pjInfo), std::move(requests), tasks, this))
{
    setObjectName(QStringLiteral("KeyWordDialog"));
    const auto lzd = AppLocalizations::of(context);
    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* caption = new QLabel(lzd->lzdCapInputKeyword());
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(true);
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(AppTheme::kLabel.name()));
    column->addWidget(caption);

    // A keyword is digits: its boxes read left to right in every language.
    auto* keyword = new QWidget;
    keyword->setObjectName(QStringLiteral("keywordBoxes"));
    keyword->setLayoutDirection(Qt::LeftToRight);
    auto* row = new QHBoxLayout(keyword);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    for (int i = 0; i < KeyWordDialogViewModel::kBoxes; ++i) {
        auto* box = new SegmentField(1, false);
        box->setObjectName(QStringLiteral("keywordBox%1").arg(i + 1));
        // No text key tells the position; the instruction goes with it as the description.
        box->setAccessibleName(QStringLiteral("Keyword %1 of %2").arg(i + 1).arg(KeyWordDialogViewModel::kBoxes));
        box->setAccessibleDescription(lzd->lzdCapInputKeyword());
        box->setFixedSize(44, 48);
        box->setAlignment(Qt::AlignCenter);
        box->setStyleSheet(boxStyle());
        // Text beyond the box's one character arrives as overflow and is spread over the following
        // boxes.
        connect(box, &SegmentField::userEdited, this,
                [this, i](const QString& text, const QString& overflow) { onBoxEdited(i, text, overflow); });
        connect(box, &SegmentField::keyDown, this, [this, i](QKeyEvent* event) { onKeyDown(i, event); });
        // textChanged also fires for setText and clear, so programmatic fills and clears reach the
        // view model too.
        connect(box, &QLineEdit::textChanged, this, [this] { _viewModel->keywordChanged(texts()); });
        // Return in any box asks the view model to press OK, as the OK button would.
        connect(box, &QLineEdit::returnPressed, _viewModel, &KeyWordDialogViewModel::pressOkButton);
        _boxes.append(box);
        row->addWidget(box);
    }
    row->addStretch(1);
    column->addWidget(keyword);

    _status = new QStackedWidget;
    _status->setObjectName(QStringLiteral("keywordStatus"));
    _status->addWidget(new QWidget);
    _status->addWidget(new ConnectingLine(lzd->lzdCapAutoConnectStatusConnect()));
    auto* mismatch = new QLabel(lzd->lzdErrStrWrongKeywordLimit());
    mismatch->setObjectName(QStringLiteral("keywordError"));
    mismatch->setAlignment(Qt::AlignCenter);
    mismatch->setWordWrap(true);
    mismatch->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppTheme::kErrorText.name()));
    _status->addWidget(mismatch);
    _status->setFixedHeight(40);
    column->addWidget(_status);

    auto* picture = new QLabel;
    picture->setPixmap(QPixmap(assetFilePath(QStringLiteral("assets/images/KeywordDialog.png"))));
    picture->setAlignment(Qt::AlignCenter);
    column->addWidget(picture);

    _ok = new DialogOkButtonWin({}, lzd->lzdBtnOk());
    _ok->setObjectName(QStringLiteral("okButton"));
    _cancel = new DialogCancelButtonWin({}, lzd->lzdBtnCancel());
    _cancel->setObjectName(QStringLiteral("cancelButton"));
    // With autoDefault off, focusing a button does not make it the default, so Return in a box
    // reaches the model only through returnPressed.
    for (auto* button : {_ok, _cancel})
        button->setAutoDefault(false);
    addButtonPair(_ok, _cancel);

    connect(_viewModel, &KeyWordDialogViewModel::changed, this, &KeyWordDialog::render);
    connect(_viewModel, &KeyWordDialogViewModel::keywordCleared, this, [this] {
        for (auto* box : _boxes) {
            box->clear();
            box->setCursorPosition(0);
        }
        // After a wrong keyword the user starts again from the first box.
        _boxes.first()->setFocus();
    });
    connect(_viewModel, &KeyWordDialogViewModel::closeRequested, this,
            [this](int result) { closeConnectionDialog(this, result); });
    // The first render sets the button actions and the status page before the dialog is shown.
    render();
}

QWidget* KeyWordDialog::firstControl() const
{
    return _boxes.first();
}

QStringList KeyWordDialog::texts() const
{
    QStringList result;
    for (auto* box : _boxes)
        result.append(box->text());
    return result;
}

void KeyWordDialog::render()
{
    // An empty std::function is passed whenever the model reports the button as disabled.
    _ok->setAction(_viewModel->isOkButtonEnabled() ? std::function<void()>([this] { _viewModel->pressOkButton(); })
                                                   : std::function<void()>());
    _cancel->setAction(_viewModel->isCancelButtonEnabled()
                           ? std::function<void()>([this] { _viewModel->pressCancelButton(); })
                           : std::function<void()>());
    // Connecting wins over the mismatch line when both are reported.
    _status->setCurrentIndex(_viewModel->isConnecting()          ? kKeywordConnecting
                             : _viewModel->isKeywordErrorShown() ? kKeywordMismatch
                                                                 : kKeywordStatusNone);
}

// Example: overflow "234" on box 0 sets boxes 1, 2 and 3 to "2", "3" and "4", and next ends at 4.
// The focus then goes to box qMin(4, 3) = 3. Digits past the last box are dropped.
void KeyWordDialog::onBoxEdited(int index, const QString& text, const QString& overflow)
{
    // A pasted keyword fills the following boxes.
    int next = index + 1;
    for (QChar digit : overflow) {
        if (next >= _boxes.size())
            break;
        _boxes.at(next)->setText(QString(digit));
        ++next;
    }
    // An empty text, as after a deletion, leaves the focus where it is.
    if (!text.isEmpty())
        _boxes.at(qMin<int>(next, _boxes.size() - 1))->setFocus();
}

void KeyWordDialog::onKeyDown(int index, QKeyEvent* event)
{
    // Auto-repeat is ignored, so holding Backspace steps back over one box only.
    if (event->key() != Qt::Key_Backspace || event->isAutoRepeat())
        return;
    SegmentField* box = _boxes.at(index);
    // Only an empty box with the cursor at its start steps back; box 0 has no previous box, so
    // index - 1 is never -1.
    if (!box->text().isEmpty() || box->cursorPosition() != 0 || index == 0)
        return;
    SegmentField* previous = _boxes.at(index - 1);
    previous->setFocus();
    QString text = previous->text();
    // Removes the previous box's last character, which in a one-digit box empties it.
    text.chop(1);
    previous->setText(text);
    previous->setCursorPosition(text.size());
}

QCoro::Task<int> showKeyWordDialog(QWidget* context, PjInfoPtr pjInfo, std::shared_ptr<ConnectionRequests> requests,
                                   BackgroundTasks& tasks)
{
    auto* dialog = new KeyWordDialog(context, std::move(pjInfo), std::move(requests), tasks);
    // The dialog's result passes through unchanged: 0 once connected, -1 otherwise.
    const int result = co_await runConnectionDialog(dialog);
    co_return result;
}
