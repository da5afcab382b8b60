#pragma once

#include "UI/Widget/Dialog/common_notification_dialog.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"

#include <QApplication>
#include <QWidget>

#include <memory>

// A window with the texts of a language, as the screens' context in tests.
inline std::unique_ptr<QWidget> localizedWindow(const char* language = "en")
{
    auto window = std::make_unique<QWidget>();
    new LocalizationScope(window.get(), AppLocalizations::delegate,
                          AppLocale::fromLanguageTag(QString::fromLatin1(language)));
    window->resize(532, 645);
    return window;
}

// The notification dialog that is open now, or null.
inline NotificationDialog* openNotificationDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<NotificationDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}
