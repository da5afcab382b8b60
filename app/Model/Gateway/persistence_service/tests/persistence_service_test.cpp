/*
 * Tests the settings stores against a recording registry fake, then the factory's real stores. The
 * cases check which registry calls each operation makes and when, that values pass through
 * unchanged both ways, and that driver exceptions reach the awaiting caller unaltered. A final
 * round trip writes through the factory store and reads back through a separate RegistryIO.
 */
#include "Model/Driver/registry_io.h"
#include "wait_for_task.h"
#include "Model/DriverInterface/persistence_exceptions.h"
#include "Model/Gateway/persistence_service/persistence_service_factory.h"
#include "Model/Gateway/persistence_service/persistence_service_orlm_win.h"
#include "Model/Gateway/persistence_service/persistence_service_win.h"
#include "Model/GatewayInterface/setting_values.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// One registry call as the fake sees it; the defaulted == lets a whole call sequence be compared
// at once.
struct Call {
    std::string operation;
    std::u16string keyPath;
    std::u16string name;
    RegistryRootKey root;
    bool operator==(const Call&) const = default;
};

// Records every call; a set failure is thrown by the next call instead of answering.
class RecordingRegistry final : public RegistryIOIF {
public:
    // Answers the largest 32-bit value, so a load that narrowed or sign-converted it would not
    // compare equal.
    std::uint32_t readRegistryDword(const std::u16string& k, const std::u16string& n, RegistryRootKey r) override
    {
        record("readDword", k, n, r);
        return 4294967295u;
    }
    // Answers a path with a non-ASCII character, so the conversion to QString is exercised beyond
    // ASCII.
    std::u16string readRegistryRegSz(const std::u16string& k, const std::u16string& n, RegistryRootKey r) override
    {
        record("readSz", k, n, r);
        return u"C:\\Daten \u00E4";
    }
    void writeRegistryDword(const std::u16string& k, const std::u16string& n, std::int64_t v,
                            RegistryRootKey r) override
    {
        record("writeDword", k, n, r);
        lastInt = v;
    }
    void writeRegistryRegSz(const std::u16string& k, const std::u16string& n, const std::u16string& v,
                            RegistryRootKey r) override
    {
        record("writeSz", k, n, r);
        lastText = v;
    }
    void deleteRegistryKey(const std::u16string& k, const std::u16string& n, RegistryRootKey r) override
    {
        record("delete", k, n, r);
    }

    std::vector<Call> calls;
    std::function<void()> failure;
    std::int64_t lastInt = 0;
    std::u16string lastText;

private:
    // The call is recorded before the failure runs, so a failing call still shows up in calls.
    void record(const char* op, const std::u16string& k, const std::u16string& n, RegistryRootKey r)
    {
        calls.push_back({op, k, n, r});
        if (failure)
            failure();
    }
};

TEST(PersistenceServiceTest, WorksOnTheSettingKeyAtTheCall)
{
    auto owned = std::make_unique<RecordingRegistry>();
    auto* registry = owned.get();
    PersistenceServiceWin store(std::move(owned));
    const std::u16string key = kSettingKeyPath;

    // Nothing is awaited yet: the registry work must already be done.
    auto loadInt = store.loadIntDataLocal(SettingValue::kProjectionBand);
    auto loadStr = store.loadStrDataLocal(SettingValue::kAnnotationFileFolderPath);
    // The value needs more than 32 bits, so lastInt shows whether the store passes the qint64
    // through without narrowing.
    auto saveInt = store.saveIntDataLocal(SettingValue::kConnectionCount, 0x1'0000'0002LL);
    auto saveStr = store.saveStrDataLocal(SettingValue::kCurrentAppVersion, QStringLiteral("1.02 \u00E9"));
    // Exactly four calls, in issue order, all on the Setting key under HKEY_CURRENT_USER, each
    // named by its constant's text.
    EXPECT_EQ(registry->calls, (std::vector<Call>{
                                   {"readDword", key, u"ProjectionBand", kHkeyCurrentUser},
                                   {"readSz", key, u"AnnotationFileFolderPath", kHkeyCurrentUser},
                                   {"writeDword", key, u"ConnectionCount", kHkeyCurrentUser},
                                   {"writeSz", key, u"CurrentAppVersion", kHkeyCurrentUser},
                               }));
    EXPECT_EQ(registry->lastInt, 0x1'0000'0002LL);
    EXPECT_EQ(registry->lastText, u"1.02 \u00E9");

    // Awaiting only collects results now; the registry was already consulted above.
    EXPECT_EQ(waitForTask(std::move(loadInt)), 4294967295u);
    EXPECT_EQ(waitForTask(std::move(loadStr)), QStringLiteral("C:\\Daten \u00E4"));
    waitForTask(std::move(saveInt));
    waitForTask(std::move(saveStr));
}

TEST(PersistenceServiceTest, RaisesTheDriverFailureUnchanged)
{
    const std::vector<std::pair<std::function<void()>, std::string>> failures = {
        {[] { throw KeyNotFound("Registry value not found."); }, "KeyNotFound: Registry value not found."},
        {[] { throw PathNotFound("Registry key not found."); }, "PathNotFound: Registry key not found."},
        {[] { throw AccessDenied("Failed to open registry key."); }, "AccessDenied: Failed to open registry key."},
        {[] { throw GeneralException("Failed to write registry value."); },
         "Exception: Failed to write registry value."},
    };
    // A fresh store per failure, because the fake's failure hook stays set for every later call.
    for (const auto& [thrower, expected] : failures) {
        auto owned = std::make_unique<RecordingRegistry>();
        owned->failure = thrower;
        PersistenceServiceWin store(std::move(owned));
        const std::vector<std::function<void()>> operations = {
            [&] { waitForTask(store.loadIntDataLocal(QStringLiteral("A"))); },
            [&] { waitForTask(store.loadStrDataLocal(QStringLiteral("A"))); },
            [&] { waitForTask(store.saveIntDataLocal(QStringLiteral("A"), 1)); },
            [&] { waitForTask(store.saveStrDataLocal(QStringLiteral("A"), QString())); },
        };
        // Every operation must raise; the catch takes each failure as a GeneralException and
        // compares its toString, which puts the class's own tag before the message.
        for (std::size_t i = 0; i < operations.size(); ++i) {
            try {
                operations[i]();
                ADD_FAILURE() << "no failure for operation " << i << ", expected " << expected;
            } catch (const GeneralException& e) {
                EXPECT_EQ(e.toString(), expected) << "operation " << i;
            }
        }
    }
}

TEST(PersistenceServiceTest, ManagerStoreReadsTheLocalMachineKey)
{
    auto owned = std::make_unique<RecordingRegistry>();
    auto* registry = owned.get();
    PersistenceServiceOrlmWin store(std::move(owned));

    EXPECT_EQ(waitForTask(store.loadStrDataLocal(OrlmValue::kInstDir)), QStringLiteral("C:\\Daten \u00E4"));
    // The manager store reads InstDir on its own key under HKEY_LOCAL_MACHINE, not on the Setting
    // key.
    EXPECT_EQ(registry->calls, (std::vector<Call>{{"readSz", kOrlmKeyPath, u"InstDir", kHkeyLocalMachine}}));
}

// The factory's stores reach the real registry (off Windows, the stand-in in a temporary folder).
TEST(PersistenceServiceTest, FactoryStoresRoundTripThroughTheRegistry)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // The old value is kept so it can be restored at the end.
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const Logger logger("PersistenceServiceTest");

    auto store = PersistenceServiceFactory::createPersistenceService(logger);
    // The Setting key does not exist yet, so the first load fails with PathNotFound instead of
    // answering a default.
    EXPECT_THROW(waitForTask(store->loadIntDataLocal(SettingValue::kResidentApp)), PathNotFound);
    waitForTask(store->saveIntDataLocal(SettingValue::kResidentApp, 1));
    // An empty string is saved and later read back as empty, not treated as missing.
    waitForTask(store->saveStrDataLocal(SettingValue::kConnectionCodeErrorLockUntil, QString()));
    EXPECT_EQ(waitForTask(store->loadIntDataLocal(SettingValue::kResidentApp)), 1u);
    EXPECT_EQ(waitForTask(store->loadStrDataLocal(SettingValue::kConnectionCodeErrorLockUntil)), QString());
    RegistryIO registry(logger);
    // A separate driver sees the value, so the store writes to the registry itself rather than
    // holding the value.
    EXPECT_EQ(registry.readRegistryDword(kSettingKeyPath, u"ResidentApp", kHkeyCurrentUser), 1u);

    auto manager = PersistenceServiceFactory::createOrlmPersistenceService(logger);
    // Nothing has created the manager key in the fresh registry, so its load fails the same way.
    EXPECT_THROW(waitForTask(manager->loadStrDataLocal(OrlmValue::kInstDir)), PathNotFound);

    qputenv("XDG_CONFIG_HOME", previous);
}

} // namespace
