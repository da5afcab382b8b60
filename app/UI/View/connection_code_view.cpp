#include "UI/View/connection_code_view.h"

#include "UI/Widget/app_theme.h"
#include "UI/Widget/connecting_line.h"
#include "UI/Widget/connection_code_field.h"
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

ConnectionCodeView::ConnectionCodeView(std::unique_ptr<ConnectionCodeViewModel> viewModel, QWidget* textContext,
                                       QWidget* parent)
    : QWidget(parent), _viewModel(std::move(viewModel))
{
    setObjectName(QStringLiteral("connectionCodeView"));
    setCursor(Qt::PointingHandCursor);
    const auto lzd = AppLocalizations::of(textContext);
    _connectLabel = lzd->lzdBtnConnectstart();
    _cancelLabel = lzd->lzdBtnCancel();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(8);
    _heading = new QLabel(lzd->lzdMsgEnterConnectionCode());
    _heading->setWordWrap(true);
    _heading->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppTheme::kLabel.name()));
    column->addWidget(_heading);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    _field = new ConnectionCodeField(_viewModel->states().connectionState, lzd->lzdCap_4Or_6DigitNumber());
    row->addWidget(_field, 1);
    _buttonSlot = new WaitableButtonSlot(_viewModel->states().connectionState);
    row->addWidget(_buttonSlot);
    column->addLayout(row);

    _status = new QWidget;
    auto* status = new QVBoxLayout(_status);
    status->setContentsMargins(0, 0, 0, 0);
    _error = new QLabel;
    _error->setObjectName(QStringLiteral("codeError"));
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppTheme::kErrorText.name()));
    status->addWidget(_error);
    _progress = new ConnectingLine(lzd->lzdCapAutoConnectStatusConnect());
    status->addWidget(_progress);
    column->addWidget(_status);

    SegmentField* input = _field->input();
    connect(input, &SegmentField::valueChanged, _viewModel.get(), &ConnectionCodeViewModel::codeChanged);
    connect(input, &QLineEdit::returnPressed, this, [this, input] { _viewModel->submit(input->hasFocus()); });
    connect(qApp, &QApplication::focusChanged, this, [this, input](QWidget* old, QWidget* now) {
        if (old == input || now == input)
            _viewModel->fieldFocusChanged(now == input);
    });
    connect(_viewModel.get(), &ConnectionCodeViewModel::changed, this, &ConnectionCodeView::render);
    connect(_viewModel.get(), &ConnectionCodeViewModel::focusRequested, input, [this, input] {
        if (!_viewModel->isConnectionLimitShown())
            input->setFocus();
    });
    connect(_viewModel.get(), &ConnectionCodeViewModel::unfocusRequested, input, [input] { input->clearFocus(); });
    connect(_viewModel.get(), &ConnectionCodeViewModel::codeCleared, input, [input] { input->clear(); });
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
    if (std::exchange(_firstFrameDone, true))
        return;
    QTimer::singleShot(0, this, [this] { _viewModel->firstFrame(); });
}

void ConnectionCodeView::enterEvent(QEnterEvent*)
{
    _viewModel->pointerEntered();
}

void ConnectionCodeView::leaveEvent(QEvent*)
{
    _viewModel->pointerLeft(_field->input()->hasFocus());
}

void ConnectionCodeView::paintEvent(QPaintEvent*)
{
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
    if (_viewModel->isConnectionLimitShown())
        _field->input()->clearFocus();
    _heading->setVisible(expanded);
    _buttonSlot->setVisible(expanded);
    _status->setVisible(expanded);
    _field->setExpanded(expanded);
    _field->setOutlined(!_viewModel->isHistoryVisible() || expanded);
    if (_viewModel->button() == ConnectionCodeViewModel::Button::cancel)
        _buttonSlot->show(WaitableButton::Kind::cancel, _cancelLabel,
                          _viewModel->isCancelButtonEnabled() ? std::function<void()>([this] { _viewModel->pressCancelButton(); })
                                                              : std::function<void()>());
    else
        _buttonSlot->show(WaitableButton::Kind::connect, _connectLabel,
                          _viewModel->isConnectButtonEnabled() ? std::function<void()>([this] { _viewModel->pressConnectButton(); })
                                                               : std::function<void()>());
    const QString error = _viewModel->errorMessage();
    _error->setText(error);
    _error->setVisible(!error.isEmpty());
    _progress->setVisible(_viewModel->isProgressShown());
    update();
}

ConnectionCodePlaceColumn::ConnectionCodePlaceColumn(const QString& hint, QWidget* parent) : QWidget(parent)
{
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
