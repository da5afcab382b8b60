/*
 * Tests the app option use case against an in-memory settings store that records each read and
 * write. They fix the five setting names and their order, and how stored integers map to flags and
 * bands. They check that a failed read defaults only its own field and that the first read is
 * cached. A set writes all five values only when the option changed, and keeps going past failed
 * writes. The last test checks that refreshAppOption rereads the store around the cache.
 */
#include "Model/DriverInterface/persistence_exceptions.h"
#include "Model/UseCase/app_option_usecase.h"
#include "Model/UseCase/usecaseFactory/app_option_usecase_factory.h"
#include "wait_for_task.h"

#include <QHash>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Settings in memory. A name in `failing` throws its failure on read and on write.
class FakeSettingsStore final : public PersistenceServiceIF {
public:
    QCoro::Task<quint32> loadIntDataLocal(QString name) override
    {
        reads.push_back(name);
        // The read is recorded and a planted failure is thrown before the presence check, so a
        // failing name throws its own exception even when it has no value.
        if (failing.contains(name))
            failing[name]();
        // An absent name throws PathNotFound. The fresh-account test expects the use case to turn
        // this into the default, with nothing logged as a write.
        if (!values.contains(name))
            throw PathNotFound("Registry key not found.");
        co_return values[name];
    }
    // This body has no co_ keyword, so it is a plain function that throws at once. The option use
    // case must touch only integer settings.
    QCoro::Task<QString> loadStrDataLocal(QString) override { throw GeneralException("not used"); }
    QCoro::Task<> saveIntDataLocal(QString name, qint64 value) override
    {
        // The write is recorded before any planted failure, so failed writes still appear in
        // writes.
        writes.push_back({name, value});
        if (failing.contains(name))
            failing[name]();
        // The cast to quint32 keeps only the low 32 bits of the value.
        values[name] = static_cast<quint32>(value);
        co_return;
    }
    QCoro::Task<> saveStrDataLocal(QString, QString) override { throw GeneralException("not used"); }

    QHash<QString, quint32> values;
    QHash<QString, std::function<void()>> failing;
    std::vector<QString> reads;
    std::vector<std::pair<QString, qint64>> writes;
};

// Each test builds its own fixture, so no cached option carries over between cases.
struct Fixture {
    Fixture()
    {
        auto owned = std::make_unique<FakeSettingsStore>();
        // The raw pointer is kept before the owning pointer moves into the factory, so tests can
        // read and change the fake while useCase lives.
        store = owned.get();
        useCase = AppOptionUsecaseFactory::makeUsecase(std::move(owned));
    }
    AppOption get() { return waitForTask(useCase->getAppOption()); }
    void set(const AppOption& option) { waitForTask(useCase->setAppOption(option)); }

    FakeSettingsStore* store;
    std::shared_ptr<AppOptionUseCaseIF> useCase;
};

// The order in which all five settings are expected to be read, and also written by a set.
const std::vector<QString> kAllFiveInOrder = {"ResearchUsageSituation", "ProjectionBand", "ConnectAndProjection",
                                              "ResidentApp", "ShowProjectorHistory"};

AppOption option(bool survey, bool connect, BandwidthControl band, bool resident, bool history)
{
    return AppOption{survey, connect, band, resident, history};
}

TEST(AppOptionUsecaseTest, FreshAccountGivesDefaultsAndWritesNothing)
{
    Fixture f;
    EXPECT_EQ(f.get(), AppOption{});
    // All five names are read once each, in this order, even when none is stored.
    EXPECT_EQ(f.store->reads, kAllFiveInOrder);
    EXPECT_TRUE(f.store->writes.empty());
}

TEST(AppOptionUsecaseTest, ReadsStoredValues)
{
    using B = BandwidthControl;
    // Flags are on only at exactly 1. ProjectionBand maps 5 to kbps256 and 8 to mbps25, and 9 or
    // any larger value to noControl.
    const struct {
        const char* label;
        QHash<QString, quint32> stored;
        AppOption expected;
    } cases[] = {
        {"everything on, last band",
         {{"ResearchUsageSituation", 1},
          {"ProjectionBand", 8},
          {"ConnectAndProjection", 1},
          {"ResidentApp", 1},
          {"ShowProjectorHistory", 1}},
         option(true, true, B::mbps25, true, true)},
        {"flags other than 1 are off, band past the end is noControl",
         {{"ResearchUsageSituation", 0xFFFFFFFF},
          {"ProjectionBand", 9},
          {"ConnectAndProjection", 0},
          {"ResidentApp", 2},
          {"ShowProjectorHistory", 0}},
         option(false, false, B::noControl, false, false)},
        {"band never offered but valid",
         {{"ProjectionBand", 5}, {"ConnectAndProjection", 1}},
         option(false, true, B::kbps256, false, false)},
        {"largest stored band",
         {{"ProjectionBand", 0xFFFFFFFF}, {"ShowProjectorHistory", 1}},
         option(false, false, B::noControl, false, true)},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.store->values = c.stored;
        EXPECT_EQ(f.get(), c.expected) << c.label << ": " << f.get().toString().toStdString();
        // Reading never writes back, not even to correct an out-of-range value.
        EXPECT_TRUE(f.store->writes.empty()) << c.label;
    }
}

TEST(AppOptionUsecaseTest, UnreadableValueTakesOnlyItsOwnDefault)
{
    const std::vector<std::function<void()>> failures = {
        [] { throw KeyNotFound("Registry value not found."); },
        [] { throw AccessDenied("Failed to open registry key."); },
        [] { throw GeneralException("Failed to read registry value or Other class"); },
    };
    for (const auto& failure : failures) {
        Fixture f;
        f.store->values = {{"ResearchUsageSituation", 1},
                           {"ProjectionBand", 2},
                           {"ConnectAndProjection", 1},
                           {"ResidentApp", 1},
                           {"ShowProjectorHistory", 1}};
        // With these two failing, only they take defaults (off and noControl), while the other
        // three keep their stored 1s.
        f.store->failing["ResidentApp"] = failure;
        f.store->failing["ProjectionBand"] = failure;
        EXPECT_EQ(f.get(), option(true, true, BandwidthControl::noControl, false, true));
        // A failed read does not stop the reads after it.
        EXPECT_EQ(f.store->reads, kAllFiveInOrder);
    }
}

TEST(AppOptionUsecaseTest, ReadsOnceThenServesTheCache)
{
    Fixture f;
    f.store->values = {{"ResidentApp", 1}};
    const AppOption first = f.get();
    f.store->values = {{"ResidentApp", 0}, {"ShowProjectorHistory", 1}};
    EXPECT_EQ(f.get(), first);
    // Changes made after the first get are not seen, and the read count stays at that first get's
    // five.
    EXPECT_EQ(f.store->reads.size(), 5u);
}

TEST(AppOptionUsecaseTest, SettingTheCachedOptionWritesNothing)
{
    Fixture f;
    const AppOption cached = f.get();
    f.store->values = {{"ResidentApp", 1}}; // changed behind the cache's back
    f.set(cached);
    EXPECT_TRUE(f.store->writes.empty());
    // The set compares against the cache, not the store, so the value changed behind the cache
    // stays at 1.
    EXPECT_EQ(f.store->values.value("ResidentApp"), 1u);
}

TEST(AppOptionUsecaseTest, AnyChangeWritesAllFiveAndIsServedWithoutReading)
{
    Fixture f;
    f.store->values = {{"ResearchUsageSituation", 1}, {"ShowProjectorHistory", 1}};
    // Only the band changes. Empty arguments to copyWith keep the other fields.
    const AppOption changed = f.get().copyWith({}, {}, BandwidthControl::mbps15);
    f.set(changed);

    const std::vector<std::pair<QString, qint64>> expected = {{"ResearchUsageSituation", 1},
                                                              {"ProjectionBand", 7},
                                                              {"ConnectAndProjection", 0},
                                                              {"ResidentApp", 0},
                                                              {"ShowProjectorHistory", 1}};
    // All five are written, including the unchanged ones, in the fixed order: flags as 0 or 1 and
    // mbps15 as 7.
    EXPECT_EQ(f.store->writes, expected);
    EXPECT_EQ(f.get(), changed);
    // The new option comes from the cache without another read.
    EXPECT_EQ(f.store->reads.size(), 5u);
}

TEST(AppOptionUsecaseTest, SetBeforeAnyReadReadsFirstAndSurvivesFailedWrites)
{
    Fixture f;
    f.store->values = {{"ResidentApp", 1}};
    f.store->failing["ResearchUsageSituation"] = [] { throw AccessDenied("Failed to open registry key."); };
    const AppOption wanted = option(true, true, BandwidthControl::mbps2, false, true);

    f.set(wanted);
    // With no cached option yet, the set first reads all five settings to compare against.
    EXPECT_EQ(f.store->reads, kAllFiveInOrder);
    ASSERT_EQ(f.store->writes.size(), 5u) << "a failed write must not stop the others";
    // mbps2 is written as 2, and the writes after the failed survey write still land.
    EXPECT_EQ(f.store->values.value("ProjectionBand"), 2u);
    EXPECT_EQ(f.store->values.value("ShowProjectorHistory"), 1u);
    EXPECT_EQ(f.get(), wanted) << "the cache follows the new choice";
}

} // namespace

// The first-run pages store their answers directly; a refresh makes the cache follow, so
// a later change does not write the stale values back.
TEST(AppOptionUsecaseTest, RefreshReadsWhatWasStoredAroundTheCache)
{
    Fixture f;
    EXPECT_EQ(f.get(), AppOption{});
    f.store->values = {{"ResidentApp", 1}, {"ResearchUsageSituation", 1}};
    // refreshAppOption rereads the store even though get has already cached the defaults, and it
    // replaces the cache.
    const AppOption refreshed = waitForTask(f.useCase->refreshAppOption());
    EXPECT_EQ(refreshed, option(true, false, BandwidthControl::noControl, true, false));
    EXPECT_EQ(f.get(), refreshed);

    // The cache holds the refreshed values, so this change writes ResidentApp and
    // ResearchUsageSituation as 1 rather than the earlier default 0.
    f.set(refreshed.copyWith({}, true, {}, {}, true));
    EXPECT_EQ(f.store->values.value("ResidentApp"), 1u);
    EXPECT_EQ(f.store->values.value("ResearchUsageSituation"), 1u);
    EXPECT_EQ(f.store->values.value("ShowProjectorHistory"), 1u);
}
