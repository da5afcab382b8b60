#include "UI/View/app_body.h"

#include "UI/State/connection_state_providers.h"
#include "UI/State/connection_code_limit_state.h"
#include "UI/ViewModel/connection_manager.h"
#include "UI/ViewModel/google_analytics_manager.h"
#include "UI/Widget/custom_icon_button.h"
#include "UI/Widget/sub_page_header.h"
#include "UI/Widget/window_title_bar.h"
#include "Utility/clock.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"

#include <QDialog>
#include <QEasingCurve>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// A sub-page whose screen has not been given: its back button alone.
QWidget* backOnlyPage(std::function<void()> back)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 12);
    column->addWidget(backButton(std::move(back)), 0, Qt::AlignLeft);
    column->addStretch(1);
    return page;
}

} // namespace

AppBody::AppBody(std::unique_ptr<AppBodyViewModel> viewModel, AppBodyPages pages,
                 std::function<std::shared_ptr<ConnectionDialogs>(QWidget* context)> makeDialogs,
                 std::function<std::shared_ptr<WindowButtonsViewModel>()> makeWindowButtons, QWidget* parent)
    : QWidget(parent), _viewModel(std::move(viewModel)), _pages(std::move(pages))
{
    setObjectName(QStringLiteral("AppBody"));
    _viewModel->start();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new WindowTitleBar(makeWindowButtons(), this));
    _pageArea = new QWidget(this);
    _pageArea->installEventFilter(this);
    column->addWidget(_pageArea, 1);

    _viewModel->setUp(makeDialogs(this));
    _current = buildPage(AppBodyViewModel::mainPage);
    _current->setParent(_pageArea);
    _current->show();

    // The exit handler runs before the window may close.
    watchWindow();
    if (auto* scope = LocalizationScope::nearest(this))
        connect(scope, &LocalizationScope::localizationsChanged, this, &AppBody::rebuild);
    rebuild();
    // After the first frame.
    QTimer::singleShot(0, this, [this] { _viewModel->afterFirstFrame(); });
}

AppBody::~AppBody()
{
    if (_window)
        _window->removeEventFilter(this);
}

void AppBody::watchWindow()
{
    if (_window == window())
        return;
    if (_window)
        _window->removeEventFilter(this);
    _window = window();
    _window->installEventFilter(this);
}

void AppBody::rebuild()
{
    _viewModel->rebuild(AppLocalizations::of(this));
}

bool AppBody::isAnimating() const
{
    return _navigating;
}

QWidget* AppBody::buildPage(int index)
{
    ConnectionManager* manager = _viewModel->connectionManager();
    auto back = [this] { popPage(); };
    switch (index) {
    case AppBodyViewModel::mainPage: {
        MainViewModel::Dependencies deps{
            connectionStateProvider(),
            connectionMethodStateProvider(),
            connectionCodeLimitProvider(),
            _viewModel->analytics(),
            [manager] { return manager->historyLength(); },
            systemClock(),
            AppLocalizations::of(this)->lzdErrStrNoProjectorWasFound(),
        };
        auto model = std::make_unique<MainViewModel>(
            std::move(deps), [this] { pushPage(AppBodyViewModel::anotherConnectionPage); },
            [this] { pushPage(AppBodyViewModel::settingPage); });
        const MainViewParts parts = _pages.mainParts ? _pages.mainParts(*manager, _pageArea) : MainViewParts{};
        return new MainView(std::move(model), visiblePjHistoryProvider(), parts, _pageArea);
    }
    case AppBodyViewModel::anotherConnectionPage:
        return _pages.anotherConnection ? _pages.anotherConnection(*manager, back, _pageArea) : backOnlyPage(back);
    case AppBodyViewModel::settingPage:
        return _pages.setting ? _pages.setting(
                                    *manager, back, [this] { pushPage(AppBodyViewModel::settingFolderPage); },
                                    [this] { pushPage(AppBodyViewModel::versionInfoPage); }, _pageArea)
                              : backOnlyPage(back);
    case AppBodyViewModel::versionInfoPage:
        return _pages.versionInfo ? _pages.versionInfo(back, _pageArea) : backOnlyPage(back);
    case AppBodyViewModel::settingFolderPage:
        return _pages.settingFolder ? _pages.settingFolder(back, _pageArea) : backOnlyPage(back);
    }
    return backOnlyPage(back);
}

void AppBody::pushPage(int index)
{
    // One move at a time: a second press during a move is dropped.
    if (_navigating || _viewModel->isExiting())
        return;
    _navigating = true;
    _viewModel->pushPage(index);
    // Built after the move so a page's set-up sees the stack it is on.
    QTimer::singleShot(0, this, [this, index] {
        if (!_viewModel->isExiting())
            slideTo(buildPage(index), true, [] {});
    });
}

void AppBody::popPage()
{
    if (_navigating || _viewModel->isExiting() || _viewModel->pages().size() < 2)
        return;
    _navigating = true;
    const int below = _viewModel->popPage();
    QTimer::singleShot(0, this, [this, below] {
        if (!_viewModel->isExiting())
            slideTo(buildPage(below), false, [this] { _viewModel->finishPop(); });
    });
}

void AppBody::slideTo(QWidget* nextPage, bool forward, std::function<void()> done)
{
    // Either page may go during the slide: the exit ends the pages at once.
    QPointer<QWidget> next = nextPage;
    QPointer<QWidget> leaving = _current;
    // A page further in enters from the side reading goes towards, the right or, in a right to
    // left language (where the back arrow points right), the left; a page back from the other.
    const int entry = isRightToLeft() == forward ? -_pageArea->width() : _pageArea->width();
    next->setParent(_pageArea);
    next->setGeometry(entry, 0, _pageArea->width(), _pageArea->height());
    next->show();
    _current = next;

    auto* slide = new QVariantAnimation(this);
    slide->setStartValue(0.0);
    slide->setEndValue(1.0);
    slide->setDuration(AppBodyViewModel::kPageAnimationMs);
    slide->setEasingCurve(QEasingCurve::InOutCubic);
    connect(slide, &QVariantAnimation::valueChanged, this, [next, leaving, entry](const QVariant& value) {
        const int offset = qRound(value.toDouble() * entry);
        if (next)
            next->move(entry - offset, 0);
        if (leaving)
            leaving->move(-offset, 0);
    });
    connect(slide, &QVariantAnimation::finished, this, [this, leaving, done = std::move(done)] {
        // Only the visible page is kept.
        if (leaving)
            leaving->deleteLater();
        done();
        _navigating = false;
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void AppBody::endPages()
{
    // A dialog still open counts as closed without an answer: the work waiting on it (a
    // folder pick, a notice) ends instead of holding the exit until the user closes it. Not
    // reject(): the notices take Escape away through it.
    if (_window) {
        for (QDialog* dialog : _window->findChildren<QDialog*>()) {
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        }
    }
    // The exit awaits the lasting tasks next; ending the pages first hands their work on
    // before that wait, so it is awaited with the rest.
    for (QWidget* page : _pageArea->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete page;
}

bool AppBody::eventFilter(QObject* watched, QEvent* event)
{
    // The root is made before the engine puts it into the window: follow it there.
    if (watched == _window && event->type() == QEvent::ParentChange) {
        watchWindow();
        return QWidget::eventFilter(watched, event);
    }
    if (watched == _window && event->type() == QEvent::Close && !_mayClose) {
        event->ignore();
        if (!_viewModel->isExiting())
            endPages();
        _viewModel->exitRequested([this] {
            _mayClose = true;
            // Later: an exit with nothing to wait for ends inside the close() that asked
            // for it, and Qt drops a close nested in another.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (_window)
                        _window->close();
                },
                Qt::QueuedConnection);
        });
        return true;
    }
    if (watched == _pageArea && event->type() == QEvent::Resize && _current && !isAnimating())
        _current->setGeometry(_pageArea->rect());
    return QWidget::eventFilter(watched, event);
}
