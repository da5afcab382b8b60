/*
 * Checks for a newer version by running an update helper whose folder and file name are read from
 * a store, then can start the same helper detached to update. checkLatestVersion sets the program
 * path, the query address and the survey flag, and openUpdateApp reuses whatever the last check
 * left there. The check and the update use separate runners, and dispose releases only the check
 * runner.
 */
#include "Model/Gateway/orlm_service.h"

#include "Model/GatewayInterface/setting_values.h"

#include <QHash>

namespace {

const QString kApplicationId = QStringLiteral("0111");
const QString kVersionNumber = QStringLiteral("1.02");
const QString kSurveyArgument = QStringLiteral("/ga:QOMB");
const QString kCheckArgument = QStringLiteral("/check");
#ifdef Q_OS_WIN
// The separator used to join the stored folder and program name.
constexpr QChar kPathSeparator = u'\\';
#else
constexpr QChar kPathSeparator = u'/';
#endif

} // namespace

OrlmService::OrlmService(QString baseAddress, std::unique_ptr<PersistenceServiceOrlmIF> store,
                         std::unique_ptr<ProcessRunnerIf> checkRunner, std::unique_ptr<ProcessRunnerIf> updateRunner,
                         Logger logger)
    : _baseAddress(std::move(baseAddress)),
      _store(std::move(store)),
      _checkRunner(std::move(checkRunner)),
      _updateRunner(std::move(updateRunner)),
      _logger(std::move(logger))
{
}

QString OrlmService::baseAddressFor(const QString& host)
{
    return QStringLiteral("https://") + host + QStringLiteral("/v1/app/latest?");
}

QString OrlmService::languageId(const AppLocale& locale)
{
    static const QHash<QString, QString> ids{
        {"ja", "00"}, {"en", "01"}, {"fr", "02"}, {"de", "03"}, {"it", "04"}, {"es", "05"}, {"pt", "06"}, {"ko", "07"},
        {"nl", "10"}, {"ru", "11"}, {"sv", "12"}, {"no", "13"}, {"fi", "14"}, {"da", "15"}, {"pl", "16"}, {"cs", "17"},
        {"hu", "18"}, {"sl", "19"}, {"tr", "20"}, {"el", "21"}, {"ca", "22"}, {"th", "23"}, {"ar", "24"}, {"uk", "25"},
        {"ro", "26"}, {"id", "27"}, {"hr", "28"}, {"sk", "29"}, {"bg", "30"}, {"ms", "31"}, {"vi", "32"}, {"he", "33"},
    };
    const QString& language = locale.languageCode();
    // Chinese is chosen by script: "Hant" gives "09", any other script "08"; languages missing
    // from the table give "01".
    if (language == u"zh")
        return locale.scriptCode() == u"Hant" ? QStringLiteral("09") : QStringLiteral("08");
    return ids.value(language, QStringLiteral("01"));
}

QStringList OrlmService::arguments(bool check) const
{
    // The address always comes first, then "/check" for a check, then the survey argument when
    // allowed: a check with the survey allowed runs with address, "/check", "/ga:QOMB".
    QStringList list{_address};
    if (check)
        list.append(kCheckArgument);
    if (_usageSurveyAllowed)
        list.append(kSurveyArgument);
    return list;
}

QCoro::Task<bool> OrlmService::checkLatestVersion(AppLocale locale, bool usageSurveyAllowed)
{
    QString folder;
    QString program;
    try {
        // Both values are read before any field changes; if either read fails, the method returns
        // false and leaves the previous path and address in place.
        const QString storedFolder = co_await _store->loadStrDataLocal(QString::fromLatin1(OrlmValue::kInstDir));
        folder = storedFolder;
        const QString storedProgram =
            co_await _store->loadStrDataLocal(QString::fromLatin1(OrlmValue::kExecutionProcessName));
        program = storedProgram;
    } catch (const std::exception& e) {
        _logger.error(std::string("PersistenceService Error: ") + e.what());
        co_return false;
    }
    // Adds a separator only when the folder lacks one: "dir" or "dir\" with "a.exe" both give
    // "dir\a.exe" on Windows.
    _programPath = folder.endsWith(kPathSeparator) ? folder + program : folder + kPathSeparator + program;

    const QString languageCode = languageId(locale);
    _logger.debug("Locale Code: " + languageCode.toStdString());
    // For languageId "01" this is the base address followed by "LangId=01&AppId=0111&VerNum=1.02".
    _address = _baseAddress + QStringLiteral("LangId=") + languageCode + QStringLiteral("&AppId=") + kApplicationId +
               QStringLiteral("&VerNum=") + kVersionNumber;
    _usageSurveyAllowed = usageSurveyAllowed;

    int exitCode = 0;
    try {
        const int code = co_await _checkRunner->run(_programPath, arguments(true));
        exitCode = code;
    } catch (const std::exception& e) {
        _logger.error(std::string("Process Error: ") + e.what());
        co_return false;
    }
    // Only exit code 1 means a newer version is available; 0 or any other code gives false.
    if (exitCode == 1) {
        _logger.debug("Latest Version Available");
        co_return true;
    }
    _logger.debug("Latest Version Not Available Exit Code: " + std::to_string(exitCode));
    co_return false;
}

QCoro::Task<> OrlmService::openUpdateApp()
{
    try {
        // The helper starts detached and is not awaited, so the result of the update is never seen
        // here.
        _updateRunner->startDetached(_programPath, arguments(false));
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to Open ORLM: ") + e.what());
    }
    co_return;
}

void OrlmService::dispose()
{
    // Only the check runner is released; a helper started for the update is left running.
    _checkRunner->dispose();
}
