#include "UI/View/main_app.h"

#include "UI/Widget/app_theme.h"
#include "UI/Widget/reading_side.h"
#include "Utility/asset_file.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "l10n/supported_locales.h"
#include "l10n/toolkit_translations.h"
#include "l10n/ui_locale_resolution.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLocale>
#include <QVBoxLayout>

MainApp::MainApp(const AppLocale& uiLocale, std::function<QWidget*(QWidget* parent)> makeHome, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MainApp"));
    // Every window and dialog follows the language's writing direction, as the toolkit's
    // own translations for Arabic and Hebrew ask.
    QGuiApplication::setLayoutDirection(layoutDirectionOf(uiLocale));
    // Names, dates and typed texts in any script then start at the side the screens read from.
    placeTextsAtReadingSide(QCoreApplication::instance());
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
    // After the application's own texts, the toolkit's for its own controls.
    installToolkitTranslations(uiLocale, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(makeHome(this));
}

QStringList MainApp::applyApplicationFont()
{
    // The font ships with the application, so a PC without it shows the same screens.
    QStringList loaded;
    for (const char* file : {"assets/fonts/NotoSansCJK-Regular.ttc", "assets/fonts/NotoSansCJK-Bold.ttc"})
        loaded += QFontDatabase::applicationFontFamilies(
            QFontDatabase::addApplicationFont(assetFilePath(QString::fromLatin1(file))));
    QFont font(AppTheme::kFontFamily);
    font.setPixelSize(14);
    QApplication::setFont(font);
    return loaded;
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

Qt::LayoutDirection MainApp::layoutDirectionOf(const AppLocale& uiLocale)
{
    return QLocale(uiLocale.languageCode()).textDirection();
}

AppLocale MainApp::systemUiLocale()
{
    return resolveLocale(QLocale::system().uiLanguages());
}
