/*
 * Builds the connection code box (a heading, a code field with a Connect or Cancel button, and a
 * status line holding an error text and a connecting indicator) and a column with a picture and a
 * hint. The view passes typing, Enter, focus changes, pointer entry and exit, and the first shown
 * frame to the view model it owns. It redraws from the view model on each changed signal. Each
 * expandable part sits in a CrossFadeSwitcher beside an empty placeholder, so render only chooses
 * which of the two to show.
 */
#include "UI/View/connection_code_view.h"

#include "UI/Widget/app_theme.h"
#include "UI/Widget/connecting_line.h"
#include "UI/Widget/connection_code_field.h"
#include "UI/Widget/cross_fade_switcher.h"
#include "UI/Widget/segment_field.h"
#include "UI/Widget/waitable_button.h"
#include "Utility/asset_file.h"
#include "l10n/app_localizations.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

// Texts are looked up from textContext rather than from this view.
ConnectionCodeView::ConnectionCodeView(std::unique_ptr<ConnectionCodeViewModel> viewModel, QWidget* textContext,
                                       QWidget* parent)
    : QWidget(parent), _viewModel(std::move(viewModel))
{
    setObjectName(QStringLiteral("connectionCodeView"));
    setCursor(Qt::PointingHandCursor);
    const auto lzd = AppLocalizations::of(textContext);
    // Both labels are kept because render hands one of them to the button slot on every call.
    _connectLabel = lzd->lzdBtnConnectstart();
    _cancelLabel = lzd->lzdBtnCancel();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(0);
    _heading = new QLabel(lzd->lzdMsgEnterConnectionCode());
    _heading->setObjectName(QStringLiteral("codeHeading"));
    _heading->setWordWrap(true);
    _heading->setContentsMargins(0, 0, 0, 8);
    _heading->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppTheme::kLabel.name()));
    _headingGap = new QWidget;
    // Keeps a 4 px space above the field while the heading is faded out.
    _headingGap->setFixedHeight(4);
    _headingSwitcher = new CrossFadeSwitcher(kExpandFadeMs);
    _headingSwitcher->addChild(_heading);
    // The heading starts on its placeholder, so the box begins collapsed until render sees the
    // view model's state.
    _headingSwitcher->showChild(_headingGap);
    column->addWidget(_headingSwitcher);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    // The field and the button slot both follow the same connection state from the view model.
    _field = new ConnectionCodeField(_viewModel->states().connectionState, lzd->lzdCap_4Or_6DigitNumber());
    row->addWidget(_field, 1);
    _buttonSlot = new WaitableButtonSlot(_viewModel->states().connectionState);
    _buttonSlot->setContentsMargins(10, 0, 0, 0);
    _noButton = new QWidget;
    _buttonSwitcher = new CrossFadeSwitcher(kExpandFadeMs);
    _buttonSwitcher->addChild(_buttonSlot);
    _buttonSwitcher->showChild(_noButton);
    row->addWidget(_buttonSwitcher);
    column->addLayout(row);

    _status = new QWidget;
    auto* status = new QVBoxLayout(_status);
    status->setContentsMargins(0, 8, 0, 0);
    _error = new QLabel;
    _error->setObjectName(QStringLiteral("codeError"));
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppTheme::kErrorText.name()));
    status->addWidget(_error);
    _progress = new ConnectingLine(lzd->lzdCapAutoConnectStatusConnect());
    status->addWidget(_progress);
    _noStatus = new QWidget;
    _statusSwitcher = new CrossFadeSwitcher(kExpandFadeMs);
    _statusSwitcher->addChild(_status);
    _statusSwitcher->showChild(_noStatus);
    column->addWidget(_statusSwitcher);

    SegmentField* input = _field->input();
    // Each change of the segmented input's value goes straight to the view model.
    connect(input, &SegmentField::valueChanged, _viewModel.get(), &ConnectionCodeViewModel::codeChanged);
    // Enter submits and passes whether the input holds the focus at that moment.
    connect(input, &QLineEdit::returnPressed, this, [this, input] { _viewModel->submit(input->hasFocus()); });
    // focusChanged fires for every widget in the application; only moves into or out of the input
    // pass. For example, focus going from the input to the settings button reports false.
    connect(qApp, &QApplication::focusChanged, this, [this, input](QWidget* old, QWidget* now) {
        if (old == input || now == input)
            _viewModel->fieldFocusChanged(now == input);
    });
    connect(_viewModel.get(), &ConnectionCodeViewModel::changed, this, &ConnectionCodeView::render);
    // A focus request is dropped while the connection limit is shown, as render clears the focus
    // then.
    connect(_viewModel.get(), &ConnectionCodeViewModel::focusRequested, input, [this, input] {
        if (!_viewModel->isConnectionLimitShown())
            input->setFocus();
    });
    connect(_viewModel.get(), &ConnectionCodeViewModel::unfocusRequested, input, [input] { input->clearFocus(); });
    connect(_viewModel.get(), &ConnectionCodeViewModel::codeCleared, input, [input] { input->clear(); });
    // Brings the widgets in line with the view model's current state before any changed signal
    // arrives.
    render();
}

ConnectionCodeView::~ConnectionCodeView()
{
    // The children, the field among them, go after the view model; their last focus change
    // must not reach it.
    disconnect(qApp, nullptr, this, nullptr);
}

void ConnectionCodeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // After the first frame, and again whenever the window comes back (from the tray or out
    // of the taskbar), the code field is ready for typing.
    QTimer::singleShot(0, this, [this] { _viewModel->firstFrame(); });
}

void ConnectionCodeView::enterEvent(QEnterEvent*)
{
    _viewModel->pointerEntered();
}

void ConnectionCodeView::leaveEvent(QEvent*)
{
    // Leaving reports whether the field still has the focus.
    _viewModel->pointerLeft(_field->input()->hasFocus());
}

void ConnectionCodeView::paintEvent(QPaintEvent*)
{
    // A rounded rectangle with an 8 px radius and no outline, filled with the hover colour or the
    // highlight colour; render ends with update, so the fill follows the view model.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_viewModel->background() == ConnectionCodeViewModel::Background::hover ? AppTheme::kHover
                                                                                            : AppTheme::kHighlight);
    painter.drawRoundedRect(rect(), 8, 8);
}

void ConnectionCodeView::render()
{
    const bool expanded = _viewModel->isExpanded();
    // While the limit is shown the field gives up the focus on every render.
    if (_viewModel->isConnectionLimitShown())
        _field->input()->clearFocus();
    _headingSwitcher->showChild(expanded ? _heading : _headingGap);
    // The cast gives both branches the common type QWidget* that the conditional operator needs.
    _buttonSwitcher->showChild(expanded ? static_cast<QWidget*>(_buttonSlot) : _noButton);
    _statusSwitcher->showChild(expanded ? _status : _noStatus);
    _field->setExpanded(expanded);
    // The outline shows when the history is hidden or the box is expanded; with the history
    // visible and the box collapsed it goes away.
    _field->setOutlined(!_viewModel->isHistoryVisible() || expanded);
    // An enabled button gets a press callback; a disabled one gets an empty std::function.
    if (_viewModel->button() == ConnectionCodeViewModel::Button::cancel)
        _buttonSlot->show(WaitableButton::Kind::cancel, _cancelLabel,
                          _viewModel->isCancelButtonEnabled()
                              ? std::function<void()>([this] { _viewModel->pressCancelButton(); })
                              : std::function<void()>());
    else
        _buttonSlot->show(WaitableButton::Kind::connect, _connectLabel,
                          _viewModel->isConnectButtonEnabled()
                              ? std::function<void()>([this] { _viewModel->pressConnectButton(); })
                              : std::function<void()>());
    const QString error = _viewModel->errorMessage();
    _error->setText(error);
    // An empty message hides the label, so it takes no room in the status line.
    _error->setVisible(!error.isEmpty());
    _progress->setVisible(_viewModel->isProgressShown());
    update();
}

ConnectionCodePlaceColumn::ConnectionCodePlaceColumn(const QString& hint, QWidget* parent) : QWidget(parent)
{
    // The two stretches centre the picture and the hint vertically.
    setObjectName(QStringLiteral("connectionCodePlaceColumn"));
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    auto* picture = new QLabel;
    picture->setPixmap(QPixmap(assetFilePath(QStringLiteral("assets/images/Connection_code_place.png"))));
    picture->setAlignment(Qt::AlignCenter);
    column->addWidget(picture);
    auto* text = new QLabel(hint);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppTheme::kLabel.name()));
    column->addWidget(text);
    column->addStretch(1);
}
