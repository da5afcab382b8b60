#pragma once

#include "Model/DriverInterface/url_launcher_if.h"
#include "l10n/app_locale.h"

#include <QCoroTask>
#include <QString>

#include <memory>

enum class LegalDocument { eula, ossLicense, privacyStatement };

// Finds a legal document beside the executable for the current language and opens it.
class LegalDocumentLinkManager {
public:
    // Folders searched: the executable's, then "debug" below the working folder.
    LegalDocumentLinkManager(std::shared_ptr<UrlLauncherIF> launcher, QString executableFolder, QString workingFolder);

    // "EULA_de.html", "OSS_LICENSES.html", "PrivacyStatement_en.html", ...
    static QString fileName(LegalDocument document, const AppLocale& locale);
    // The document's folder below "Legal".
    static QString folderName(LegalDocument document);

    // The document in the language, else the same file below the working folder's "debug",
    // else the one HTML file of the document's folder beside the executable; "" when none.
    QString localizedFilePath(LegalDocument document, const AppLocale& locale) const;

    // Hands the document to the launcher; false when there is no document to open.
    QCoro::Task<bool> open(LegalDocument document, AppLocale locale);

private:
    std::shared_ptr<UrlLauncherIF> _launcher;
    QString _executableFolder;
    QString _workingFolder;
};

// Over the launcher the start-up registered, from the running program's folder and the working folder.
std::unique_ptr<LegalDocumentLinkManager> createLegalDocumentLinkManager();
