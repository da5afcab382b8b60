/*
 * Maps a legal document and a locale to a file name and a folder below "Legal", then looks for
 * that file in three places in turn: beside the executable, under the working folder's "debug",
 * and finally as the lone HTML file of the document's folder beside the executable. fileName and
 * folderName are static and only build names; localizedFilePath does all the file checks; open
 * relies on it returning an empty path when nothing is found. The factory at the end wires in the
 * registered launcher and the process's own folders.
 */
#include "UI/ViewModel/legal_document_link_manager.h"

#include "Utility/service_locator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// The EULA's languages, compared in this order; Chinese comes after them as "sc" or "tc".
const QStringList kEulaCodes{
    "ja", "en", "ar", "az", "be", "bg", "ca", "cs", "da", "de", "el", "es", "et", "fa", "fi", "fr",
    "he", "hr", "hu", "id", "it", "kk", "ko", "lt", "lv", "mk", "mn", "ms", "nl", "no", "pl", "pt",
    "ro", "ru", "sc", "sk", "sl", "sr", "sv", "sw", "tc", "th", "tk", "tr", "uk", "uz", "vi",
};

// The language code is returned as is when listed. "zh" is split by script: "Hant" gives "tc" and
// any other script gives "sc". Every other language falls back to "en". Example: "pt" gives "pt",
// "zh" with "Hant" gives "tc", and "is", which is not listed, gives "en".
QString eulaCode(const AppLocale& locale)
{
    const QString& language = locale.languageCode();
    if (kEulaCodes.contains(language))
        return language;
    if (language == u"zh")
        return locale.scriptCode() == u"Hant" ? QStringLiteral("tc") : QStringLiteral("sc");
    return QStringLiteral("en");
}

} // namespace

LegalDocumentLinkManager::LegalDocumentLinkManager(std::shared_ptr<UrlLauncherIF> launcher, QString executableFolder,
                                                   QString workingFolder)
    : _launcher(std::move(launcher)),
      _executableFolder(std::move(executableFolder)),
      _workingFolder(std::move(workingFolder))
{
}

QString LegalDocumentLinkManager::fileName(LegalDocument document, const AppLocale& locale)
{
    switch (document) {
    // Example: a German locale gives "EULA_de.html".
    case LegalDocument::eula: return QStringLiteral("EULA_") + eulaCode(locale) + QStringLiteral(".html");
    case LegalDocument::ossLicense: return QStringLiteral("OSS_LICENSES.html");
    // Only Japanese and English statements exist, so every language other than "ja" gets the
    // English file.
    case LegalDocument::privacyStatement:
        return QStringLiteral("PrivacyStatement_") +
               (locale.languageCode() == u"ja" ? QStringLiteral("ja.html") : QStringLiteral("en.html"));
    }
    // Reached only for a value outside the three enumerators; the caller then gets an empty name.
    return {};
}

QString LegalDocumentLinkManager::folderName(LegalDocument document)
{
    switch (document) {
    case LegalDocument::eula: return QStringLiteral("EULA");
    case LegalDocument::ossLicense: return QStringLiteral("OSS_License");
    case LegalDocument::privacyStatement: return QStringLiteral("Privacy_Policy");
    }
    return {};
}

QString LegalDocumentLinkManager::localizedFilePath(LegalDocument document, const AppLocale& locale) const
{
    const QString below = QStringLiteral("Legal/") + folderName(document);
    const QString name = fileName(document, locale);
    // Example: with executable folder "/app" and the EULA, this is "/app/Legal/EULA", and the
    // first candidate below is "/app/Legal/EULA/EULA_de.html".
    const QDir besideExecutable(QDir(_executableFolder).filePath(below));

    const QString localized = besideExecutable.filePath(name);
    if (QFileInfo(localized).isFile())
        return QDir::toNativeSeparators(localized);
    // Example: with working folder "/src", the second candidate is
    // "/src/debug/Legal/EULA/EULA_de.html".
    const QString debugBuild = QDir(_workingFolder).filePath(QStringLiteral("debug/") + below + u'/' + name);
    if (QFileInfo(debugBuild).isFile())
        return QDir::toNativeSeparators(debugBuild);

    // A folder that holds a single document serves every language; only an HTML file
    // in it is ever opened, never a folder, a link elsewhere or another kind of file.
    const QFileInfoList entries =
        besideExecutable.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Hidden and system entries are counted too, so any second entry of any kind turns this
    // fallback off.
    if (entries.size() == 1) {
        const QFileInfo& only = entries.constFirst();
        if (only.isFile() && !only.isSymLink() && only.suffix().compare(u"html", Qt::CaseInsensitive) == 0)
            return QDir::toNativeSeparators(only.absoluteFilePath());
    }
    // An empty path tells open that there is no document, which it reports as false.
    return {};
}

QCoro::Task<bool> LegalDocumentLinkManager::open(LegalDocument document, AppLocale locale)
{
    const QString path = localizedFilePath(document, locale);
    if (path.isEmpty())
        co_return false;
    // The path was returned with native separators, so it is turned back into forward slashes
    // before it becomes a file URL.
    const QUrl url = QUrl::fromLocalFile(QDir::fromNativeSeparators(path));
    // A launcher that cannot or did not open it is not the document's fault: nothing to show.
    const bool openable = co_await _launcher->canLaunchUrl(url);
    if (openable)
        co_await _launcher->launchUrl(url);
    co_return true;
}

std::unique_ptr<LegalDocumentLinkManager> createLegalDocumentLinkManager()
{
    // Uses the launcher found in the service locator, the running program's folder and the current
    // working folder.
    return std::make_unique<LegalDocumentLinkManager>(ServiceLocator::instance().get<UrlLauncherIF>(),
                                                      QCoreApplication::applicationDirPath(), QDir::currentPath());
}
