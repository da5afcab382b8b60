#pragma once

#include "l10n/app_locale.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

// The application's root: its font and colours, the texts of the UI locale for every
// screen below it, and a transparent home that holds the first-run router.
class MainApp : public QWidget {
    Q_OBJECT
public:
    MainApp(const AppLocale& uiLocale, std::function<QWidget*(QWidget* parent)> makeHome, QWidget* parent = nullptr);

    // The font of every window of the application, dialogs included, loaded from the assets.
    // Answers the families the assets added.
    static QStringList applyApplicationFont();

    // The UI locale for the system's preferred languages (first one first).
    static AppLocale resolveLocale(const QStringList& preferredLanguages);
    static AppLocale systemUiLocale();
    // Right to left for the languages written that way.
    static Qt::LayoutDirection layoutDirectionOf(const AppLocale& uiLocale);
};
