#pragma once

#include "UI/Widget/Dialog/common_notification_dialog.h"
#include "UI/Widget/reading_side.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "testing/fake_analytics.h"
#include "wait_for_task.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QWidget>

#include <memory>

// A window with the texts of a language, as the screens' context in tests, its texts placed as
// the application places them.
inline std::unique_ptr<QWidget> localizedWindow(const char* language = "en")
{
    placeTextsAtReadingSide(QCoreApplication::instance());
    auto window = std::make_unique<QWidget>();
    new LocalizationScope(window.get(), AppLocalizations::delegate,
                          AppLocale::fromLanguageTag(QString::fromLatin1(language)));
    window->resize(532, 645);
    return window;
}

// The pointer enters or leaves the widget.
inline void hover(QWidget* widget, bool enter)
{
    if (enter) {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(widget, &event);
    } else {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &event);
    }
}

// The first and last columns where the widget and its children draw anything over no background,
// or {-1, -1} when they draw nothing.
inline std::pair<int, int> inkColumns(QWidget* widget)
{
    QImage picture(widget->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    widget->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    int first = -1;
    int last = -1;
    for (int x = 0; x < picture.width(); ++x) {
        for (int y = 0; y < picture.height(); ++y) {
            if (qAlpha(picture.pixel(x, y)) > 0) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// The open top-level widget of the type, or null.
template <class T>
T* openTopLevel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(widget); found && found->isVisible())
            return found;
    }
    return nullptr;
}

// The notification dialog that is open now, or null.
inline NotificationDialog* openNotificationDialog()
{
    return openTopLevel<NotificationDialog>();
}

struct FixedSystemInfo : WindowsSystemInfoGatewayInterface {
    QString getBrandName() override { return QStringLiteral("Maker"); }
    QString getModelName() override { return QStringLiteral("Model"); }
};

// An initialised analytics manager over recording fakes.
inline std::shared_ptr<GoogleAnalyticsManager> fakeAnalyticsManager(
    std::shared_ptr<FakeAnalyticsUseCase> useCase = std::make_shared<FakeAnalyticsUseCase>())
{
    auto analytics = std::make_shared<GoogleAnalyticsManager>([useCase] {
        GoogleAnalyticsManager::Dependencies d;
        d.googleAnalyticsUseCase = useCase;
        d.appInitializeUseCase = std::make_shared<FakeAppInitialize>();
        d.makeSystemInfoGateway = [] { return std::make_unique<FixedSystemInfo>(); };
        return d;
    });
    waitForTask(analytics->initialize());
    return analytics;
}
