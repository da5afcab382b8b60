#include "UI/View/main_app.h"

#include "UI/Widget/app_theme.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "l10n/supported_locales.h"
#include "l10n/ui_locale_resolution.h"

#include <QApplication>
#include <QLocale>
#include <QVBoxLayout>

MainApp::MainApp(const AppLocale& uiLocale, std::function<QWidget*(QWidget* parent)> makeHome, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MainApp"));
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, AppTheme::kLabel);
    colours.setColor(QPalette::Text, AppTheme::kLabel);
    colours.setColor(QPalette::Highlight, AppTheme::kAccent);
    colours.setColor(QPalette::PlaceholderText, AppTheme::kHintText);
    colours.setColor(QPalette::Link, AppTheme::kLink);
    setPalette(colours);
    // The window's tint shows through the home.
    setAutoFillBackground(false);

    new LocalizationScope(this, AppLocalizations::delegate, uiLocale);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(makeHome(this));
}

void MainApp::applyApplicationFont()
{
    QFont font(AppTheme::kFontFamily);
    font.setPixelSize(14);
    QApplication::setFont(font);
}

AppLocale MainApp::resolveLocale(const QStringList& preferredLanguages)
{
    QList<AppLocale> preferred;
    for (const QString& tag : preferredLanguages)
        preferred.append(AppLocale::fromLanguageTag(tag));
    std::optional<AppLocale> current;
    if (!preferred.isEmpty())
        current = preferred.first();
    return resolveUiLocale(current, preferred, supportedLocales());
}

AppLocale MainApp::systemUiLocale()
{
    return resolveLocale(QLocale::system().uiLanguages());
}
