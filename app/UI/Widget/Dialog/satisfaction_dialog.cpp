/*
 * Builds the five-level survey and keeps it in step with its view model. Each level button and the
 * check box report presses to the view model, and every change to the view model's answer comes
 * back through showAnswer, which reselects the levels, sets the box and gives Send an action only
 * when the answer can be sent. Close and Send each tell the view model first and then end the
 * dialog, while Escape does nothing. showSatisfactionDialog builds a view model from the
 * registered use-case factory, opens the dialog without blocking, waits for it to finish and then
 * waits for the view model's pending work.
 */
#include "UI/Widget/Dialog/satisfaction_dialog.h"

#include "UI/Widget/Dialog/dialog_button.h"
#include "UI/Widget/Dialog/dialog_keyboard.h"
#include "UI/Widget/app_theme.h"
#include "UI/Widget/svg_button.h"
#include "UI/Widget/wrapped_check_box.h"
#include "Utility/service_locator.h"
#include "l10n/app_localizations.h"

#include <QCoroSignal>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

SatisfactionDialog::SatisfactionDialog(QWidget* context, std::shared_ptr<SatisfactionDialogViewModel> viewModel)
    : QDialog(context ? context->window() : nullptr), _viewModel(std::move(viewModel))
{
    setObjectName(QStringLiteral("SatisfactionDialog"));
    setModal(true);
    setFixedSize(kSize);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#SatisfactionDialog { background: white; border: 1px solid %1; }")
                      .arg(AppTheme::kDivider.name()));
    // The texts may be null, in which case every label and button is given an empty string.
    const auto texts = AppLocalizations::of(context);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 20);
    column->setSpacing(18);
    auto* question = new QLabel(texts ? texts->lzdMsgDoYouLike() : QString());
    question->setAlignment(Qt::AlignCenter);
    question->setWordWrap(true);
    question->setStyleSheet(
        QStringLiteral("color: %1; font-size: 17px; font-weight: bold;").arg(AppTheme::kLabel.name()));
    column->addWidget(question);

    auto* levels = new QHBoxLayout;
    levels->setSpacing(20);
    levels->addStretch(1);
    // The index i picks the image stem, while the object name and the reported value come from
    // kScores[i].
    for (int i = 0; i < 5; ++i) {
        const int score = SatisfactionDialogViewModel::kScores[i];
        const QString stem = QStringLiteral("assets/images/level%1_").arg(i);
        auto* level = new SvgButton(stem + QStringLiteral("noselect.svg"), stem + QStringLiteral("select.svg"), false,
                                    [this, score] { _viewModel->OnSatisfactionIconPressed(score); });
        level->setObjectName(QStringLiteral("level%1").arg(score));
        level->setFixedSize(48, 48);
        levels->addWidget(level);
        _levels.append(level);
    }
    levels->addStretch(1);
    column->addLayout(levels);

    _doNotShow = new WrappedCheckBox(texts ? texts->lzdMsgDoNotShowAgain() : QString(), false);
    _doNotShow->setObjectName(QStringLiteral("doNotShowBox"));
    connect(_doNotShow, &WrappedCheckBox::toggled, this, [this](bool checked) { _viewModel->setDoNotShow(checked); });
    column->addWidget(_doNotShow, 0, Qt::AlignHCenter);
    column->addStretch(1);

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::kDivider.name()));
    column->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Send starts with no action; showAnswer gives it one once the answer can be sent.
    _send = new DialogCancelButtonWin(nullptr, texts ? texts->imxWbMailSend() : QString());
    _send->setObjectName(QStringLiteral("sendButton"));
    auto* close = new DialogCancelButtonWin(
        [this] {
            // The view model learns of the close before done() emits finished and resumes the
            // awaiting coroutine.
            _viewModel->pressCloseButton();
            done(QDialog::Rejected);
        },
        texts ? texts->lzdBtnClose() : QString());
    close->setObjectName(QStringLiteral("closeButton"));
    buttons->addWidget(_send);
    buttons->addWidget(close);
    buttons->addStretch(1);
    column->addLayout(buttons);

    // The first level has the focus; the survey has no Cancel for Escape.
    new DialogKeyboard(this, [this] { return _levels.first(); });

    _listener = _viewModel->answer().addListener([this](const SatisfactionAnswer& answer) { showAnswer(answer); });
    // The listener only fires on later changes, so the current state is applied once here to set
    // up the first view.
    showAnswer(_viewModel->answer().state());
}

void SatisfactionDialog::reject()
{
    // Escape leaves the survey open; only its buttons close it.
}

void SatisfactionDialog::showAnswer(const SatisfactionAnswer& answer)
{
    // Each level is selected only if its score equals the answer's score, so at most one is
    // selected, or none while no score is set.
    for (int i = 0; i < _levels.size(); ++i)
        _levels[i]->setSelected(answer.score == SatisfactionDialogViewModel::kScores[i]);
    _doNotShow->setChecked(answer.doNotShow);
    // When canSend() is false, Send gets an empty std::function, which takes its action away
    // again.
    _send->setAction(answer.canSend() ? std::function<void()>([this] {
        _viewModel->pressSendButton();
        done(QDialog::Accepted);
    })
                                      : std::function<void()>());
}

QCoro::Task<> showSatisfactionDialog(QWidget* context, std::shared_ptr<GoogleAnalyticsManager> analytics)
{
    const auto makeUsecase = ServiceLocator::instance().get<SatisfactionSurveyDialogUsecaseFactory>();
    auto viewModel = std::make_shared<SatisfactionDialogViewModel>((*makeUsecase)(), std::move(analytics));
    // The QPointer becomes null if the dialog is destroyed elsewhere while the coroutine waits, so
    // the later deleteLater is only called on a live object.
    QPointer<SatisfactionDialog> dialog = new SatisfactionDialog(context, viewModel);
    // open() shows the dialog window-modal and returns at once, unlike exec(), so the coroutine
    // can await finished.
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    // The caller resumes only after whatever the view model still has running after the close has
    // ended.
    co_await viewModel->waitForPending();
}
