/*
 * Loads the projector web login through the persistence service, where stored ProjectorWebUserName
 * and ProjectorWebPassword values replace the factory pair only when set, and checks that no log
 * line contains any case's password.
 */
#include "Model/Gateway/projector_web_credentials.h"
#include "testing/fake_persistence_service.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

namespace {

TEST(ProjectorWebCredentials, SettingsOverrideTheFactoryValuesAndThePasswordIsNeverLogged)
{
    const struct {
        QMap<QString, QVariant> values;
        QByteArray user;
        QByteArray password;
    } cases[] = {
        {{}, "ZELVOINTAPP", "Qw3rT8#pLm2Zv9!kBn4Xc7&dHs6Ag1Ue"},
        {{{"ProjectorWebUserName", "admin"}, {"ProjectorWebPassword", "s3cret"}}, "admin", "s3cret"},
        // An empty or unreadable value keeps the factory value.
        {{{"ProjectorWebUserName", ""}, {"ProjectorWebPassword", 7u}},
         "ZELVOINTAPP",
         "Qw3rT8#pLm2Zv9!kBn4Xc7&dHs6Ag1Ue"},
    };
    std::string logged;
    // The sink captures logged by reference and gathers every case's lines, so each password is
    // checked against all output so far.
    Logger::setSink([&](Logger::Level, std::string_view, std::string_view line) { logged += line; });
    for (const auto& c : cases) {
        auto settings = std::make_shared<FakeSettings>();
        settings->values = c.values;
        FakePersistenceService store(settings);
        const DigestCredentials credentials = waitForTask(loadProjectorWebCredentials(store, Logger("web")));
        EXPECT_EQ(credentials.user, c.user);
        EXPECT_EQ(credentials.password, c.password);
        EXPECT_EQ(logged.find(c.password.toStdString()), std::string::npos);
    }
    // Removing the sink keeps later tests from writing into logged after it is gone.
    Logger::setSink({});
}

} // namespace
