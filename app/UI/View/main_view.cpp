/*
 * Lays out the main page: a settings button, the connection code caption with an optional
 * other-method link, the code box, a history area, and the save folder part. Each part comes from
 * a builder in MainViewParts, and a missing builder leaves a blank widget. The view model's state
 * shows or hides the lock notice and the tooltip. The visible-history notifier swaps the history
 * area between the projector list and its placeholder column. Texts are set again when the nearest
 * LocalizationScope reports a change.
 */
#include "UI/View/main_view.h"

#include "UI/State/visible_pj_history_notifier.h"
#include "UI/Widget/app_theme.h"
#include "UI/Widget/cross_fade_switcher.h"
#include "UI/Widget/custom_icon_button.h"
#include "UI/Widget/text_fit.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The full tooltip width, padding and border included; for example, the text gets 300 - 2*8 - 2 =
// 282 px.
constexpr int kTooltipWidth = 300;
constexpr int kTooltipPixelSize = 12;
constexpr int kTooltipPadding = 8;

QWidget* build(const std::function<QWidget*()>& builder)
{
    // Returns an empty widget for an empty builder, so the layouts always receive a widget.
    return builder ? builder() : new QWidget;
}

// The notice over the page while code entry is locked; it takes the page's mouse input.
class LockNotice : public QWidget {
public:
    explicit LockNotice(QWidget* parent) : QWidget(parent)
    {
        // Without this attribute a plain QWidget subclass does not paint its style sheet
        // background.
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("background: rgba(20, 26, 38, 238);"));
    }
};

} // namespace

MainView::MainView(std::unique_ptr<MainViewModel> viewModel, std::shared_ptr<VisiblePjHistoryNotifier> visibleHistory,
                   const MainViewParts& parts, QWidget* parent)
    : QWidget(parent), _viewModel(std::move(viewModel)), _visibleHistory(std::move(visibleHistory)), _parts(parts)
{
    setObjectName(QStringLiteral("MainView"));
    setFixedHeight(kHeight);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    // The parts live in their own widget so the lock notice can disable them as a group while the
    // notice, a direct child of the view, stays enabled.
    _content = new QWidget(this);
    page->addWidget(_content);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(24, 8, 24, 16);
    column->setSpacing(8);

    auto* settingsRow = new QHBoxLayout;
    settingsRow->addStretch(1);
    _settingButton = new CustomIconButton([this] { _viewModel->pressSettingButton(); },
                                          QStringLiteral("assets/images/setting.png"), 20, 20);
    auto* settings = _settingButton;
    settings->setObjectName(QStringLiteral("settingButton"));
    settingsRow->addWidget(settings);
    column->addLayout(settingsRow);

    auto* codeRow = new QHBoxLayout;
    auto* caption = new QLabel;
    _caption = caption;
    caption->setObjectName(QStringLiteral("connectionCodeCaption"));
    caption->setStyleSheet(
        QStringLiteral("color: %1; font-size: 16px; font-weight: bold;").arg(AppTheme::kLabel.name()));
    codeRow->addWidget(caption);
    codeRow->addStretch(1);
    _anotherMethodSlot =
        _parts.tryAnotherConnectionMethodButton
            ? _parts.tryAnotherConnectionMethodButton([this] { _viewModel->pressAnotherConnectionButton(); })
            : new QWidget;
    codeRow->addWidget(_anotherMethodSlot);
    column->addLayout(codeRow);

    column->addWidget(_parts.connectionCodeView
                          ? _parts.connectionCodeView([this] { return _viewModel->viewState().state().isLockShown; })
                          : new QWidget);

    _listArea = new CrossFadeSwitcher(kCrossFadeMs);
    _listArea->setObjectName(QStringLiteral("historyArea"));
    // It takes the height that the rows above and below leave, whatever its page would like.
    _listArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    // The first child follows the notifier's current value; showHistory keeps it in step
    // afterwards.
    _listArea->setChild(build(_visibleHistory->state() ? _parts.projectorListView : _parts.connectionCodePlaceColumn));
    column->addWidget(_listArea, 1);
    _listGap = new QWidget;
    _listGap->setFixedHeight(kListGap);
    // The gap appears only under a visible list.
    _listGap->setVisible(_visibleHistory->state());
    column->addWidget(_listGap);
    column->addWidget(build(_parts.saveFolderView));

    // Created after the content and raised in showState so it covers the whole page.
    _lockNotice = new LockNotice(this);
    _lockNotice->setObjectName(QStringLiteral("lockNotice"));
    auto* lines = new QVBoxLayout(_lockNotice);
    lines->setContentsMargins(32, 0, 32, 0);
    lines->addStretch(1);
    // Fills each entry of _lockLines with a wrapping label on the notice.
    for (QLabel*& line : _lockLines) {
        line = new QLabel;
        line->setWordWrap(true);
        line->setStyleSheet(QStringLiteral("color: #F4F6FA; font-size: 15px; background: transparent;"));
        lines->addWidget(line);
    }
    lines->addStretch(1);
    _lockNotice->hide();

    _stateListener = _viewModel->viewState().addListener([this](const MainViewState& state) { showState(state); });
    _historyListener = _visibleHistory->addListener([this](bool, bool visible) { showHistory(visible); });
    // Without a scope above the parent, the texts are set only once, here.
    if (auto* scope = LocalizationScope::nearest(parent))
        connect(scope, &LocalizationScope::localizationsChanged, this, &MainView::showTexts);
    // showTexts ends in showState, so the view model is set up before the first state is drawn.
    _viewModel->setUp();
    showTexts();
}

void MainView::showTexts()
{
    if (const auto texts = AppLocalizations::of(this)) {
        _caption->setText(texts->lzdCapConnectionCode());
        _settingButton->setAccessibleName(texts->lzdTitleSettings());
    }
    // The tooltip is dropped so that showState, if the state still asks for it, builds it again
    // with the current language's text and fit.
    delete _tooltip;
    showState(_viewModel->viewState().state());
}

MainView::~MainView()
{
    // The tooltip's parent is the window, not this view, so the view deletes it itself.
    delete _tooltip;
}

void MainView::showHistory(bool visible)
{
    // A fresh list or placeholder is built on every change.
    _listArea->setChild(build(visible ? _parts.projectorListView : _parts.connectionCodePlaceColumn));
    _listGap->setVisible(visible);
}

void MainView::showState(const MainViewState& state)
{
    const auto texts = AppLocalizations::of(this);
    // The lock lines need the localizations; the minutes go into the third line as a plain number.
    if (state.isLockShown && texts) {
        _lockLines[0]->setText(texts->lzdMsgLimitConnectionCode1());
        _lockLines[1]->setText(texts->lzdMsgLimitConnectionCode2());
        _lockLines[2]->setText(texts->lzdMsgLimitConnectionCode3(QString::number(state.lockMinutes)));
    }
    // Resized on every state so the notice covers the whole view.
    _lockNotice->setGeometry(rect());
    _lockNotice->setVisible(state.isLockShown);
    _lockNotice->raise();
    // Nothing under the notice takes input, the keyboard's included.
    _content->setEnabled(!state.isLockShown);

    // The tooltip is built only once while it is shown; a later state that no longer shows it
    // deletes it.
    if (state.isTooltipShown && !_tooltip && texts) {
        // On the window's overlay, above everything in it.
        _tooltip = new QLabel(window());
        _tooltip->setObjectName(QStringLiteral("anotherConnectionTooltip"));
        _tooltip->setStyleSheet(QStringLiteral("QLabel { background: #FFFFFF; color: %1; border: 1px solid %2;"
                                               " border-radius: 6px; padding: %3px; }")
                                    .arg(AppTheme::kLabel.name(), AppTheme::kDivider.name())
                                    .arg(kTooltipPadding));
        // At most two lines: a longer text is set smaller rather than cut.
        QFont font = _tooltip->font();
        font.setPixelSize(kTooltipPixelSize);
        const TextFit::Lines lines =
            TextFit::inLines(texts->lzdMsgPopopSelectHere(), font, kTooltipWidth - 2 * kTooltipPadding - 2, 2);
        _tooltip->setFont(lines.font);
        _tooltip->setText(lines.text);
        _tooltip->setAccessibleName(texts->lzdMsgPopopSelectHere());
        placeTooltip();
        _tooltip->show();
        _tooltip->raise();
    } else if (!state.isTooltipShown && _tooltip) {
        delete _tooltip;
    }
}

void MainView::placeTooltip()
{
    if (!_tooltip)
        return;
    // At least 300 px wide, wider if the label's size hint asks for more.
    _tooltip->setFixedWidth(std::max(kTooltipWidth, _tooltip->sizeHint().width()));
    _tooltip->adjustSize();
    // Under the other-methods link, lined up with its outer end (its left end right to left).
    const QRect link(_anotherMethodSlot->mapTo(window(), QPoint()), _anotherMethodSlot->size());
    // For example, with the link spanning x = 500 to 599 and a 300 px tooltip, left to right gives
    // x = 600 - 300 = 300, so the right edges line up. The result is then clamped inside the
    // window and placed 5 px below the link.
    const int x = isRightToLeft() ? link.left() : link.right() + 1 - _tooltip->width();
    _tooltip->move(qBound(0, x, qMax(0, window()->width() - _tooltip->width())), link.bottom() + 5);
}

void MainView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the notice over the whole view and the tooltip under the link as the window's size
    // changes.
    _lockNotice->setGeometry(rect());
    placeTooltip();
}
