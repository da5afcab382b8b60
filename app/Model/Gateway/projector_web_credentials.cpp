/*
 * Loads the projector web interface's Digest user and then its password from the settings, each
 * falling back to its built-in default.
 */
#include "Model/Gateway/projector_web_credentials.h"

namespace {

constexpr const char* kUserSetting = "ProjectorWebUserName";
constexpr const char* kPasswordSetting = "ProjectorWebPassword";
constexpr const char* kDefaultUser = "ZELVOINTAPP";
constexpr const char* kDefaultPassword = "Qw3rT8#pLm2Zv9!kBn4Xc7&dHs6Ag1Ue";

// An empty stored value or any exception from the load gives the fallback. Only a failure is
// logged, and the log carries the setting's name, never a value.
QCoro::Task<QByteArray> readSetting(PersistenceServiceIF& settings, const char* name, const char* fallback,
                                    const Logger& logger)
{
    try {
        const QString setting = QString::fromLatin1(name);
        const QString value = co_await settings.loadStrDataLocal(setting);
        if (!value.isEmpty())
            co_return value.toUtf8();
    } catch (const std::exception&) {
        logger.debug(std::string("Projector web setting not set, using its default: ") + name);
    }
    co_return QByteArray(fallback);
}

} // namespace

QCoro::Task<DigestCredentials> loadProjectorWebCredentials(PersistenceServiceIF& settings, Logger logger)
{
    DigestCredentials credentials;
    credentials.user = co_await readSetting(settings, kUserSetting, kDefaultUser, logger);
    credentials.password = co_await readSetting(settings, kPasswordSetting, kDefaultPassword, logger);
    co_return credentials;
}
