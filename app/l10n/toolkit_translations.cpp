#include "l10n/toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator* installToolkitTranslations(const AppLocale& locale, QObject* owner)
{
    auto* translator = new QTranslator(owner);
    // The toolkit's files are named by language and region (qtbase_pt_BR, qtbase_zh_TW): the
    // locale's likely region and script find them, as a plain "pt" or "zh_Hant" would not.
    const QLocale toolkitLocale(locale.identifier());
    if (!translator->load(toolkitLocale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}
