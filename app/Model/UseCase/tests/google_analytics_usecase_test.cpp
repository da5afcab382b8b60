/*
 * Tests an analytics use case against a gateway that records what it is sent and a fake settings
 * store. Each fixture builds the use case with a fixed OS name and locale, awaits initialize() and
 * then enables collection, so that events reach the recording list. The tests cover how locale
 * names split into language and country, the order of the parameters sent with an event, and how
 * the stored connection count starts, stops at 20001, copes with unreadable values and survives
 * failed writes.
 */
#include "Model/UseCase/google_analytics_usecase.h"
#include "testing/fake_persistence_service.h"
#include "wait_for_task.h"

#include <QCoroTask>
#include <gtest/gtest.h>

namespace google_analytics_usecase_test {

// Keeps an event only while its enabled flag is set; initialize and terminate finish at once.
struct RecordingGateway : GoogleAnalyticsGatewayInterface {
    QList<QPair<QString, AnalyticsParams>> events;
    bool enabled = false;
    QCoro::Task<> initialize() override { co_return; }
    void sendLogEvent(QString name, AnalyticsParams params) override
    {
        if (enabled)
            events.append({name, params});
    }
    QCoro::Task<> terminateLogEvent() override { co_return; }
    void setAnalyticsCollectionEnabled(bool e) override { enabled = e; }
};

struct Fixture {
    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
    RecordingGateway* gateway = nullptr;
    std::unique_ptr<GoogleAnalyticsUseCase> useCase;

    explicit Fixture(QString locale = "de_AT")
    {
        auto g = std::make_unique<RecordingGateway>();
        // The gateway's ownership moves into the use case, so this raw pointer stays valid only as
        // long as useCase lives.
        gateway = g.get();
        useCase = std::make_unique<GoogleAnalyticsUseCase>(
            std::move(g), std::make_unique<FakePersistenceService>(settings), Logger("test"),
            GoogleAnalyticsUseCase::SystemInfo{"Windows 11", locale});
        waitForTask(useCase->initialize());
        // The recording gateway keeps events only while enabled, so collection is turned on before
        // any test sends one.
        useCase->setAnalyticsCollectionEnabled(true);
    }
};

TEST(LocaleSplitTest, SplitsIntoLanguageAndCountry)
{
    // Names with one or two underscores split at the last one, so a script stays with the
    // language; names with none or with three or more give empty parts, and so does the empty
    // name.
    const std::vector<std::tuple<QString, QString, QString>> cases = {
        {"en_US", "en", "US"}, {"zh_Hant_TW", "zh_Hant", "TW"}, {"C", "", ""}, {"a_b_c_d", "", ""}, {"", "", ""}};
    for (const auto& [name, language, country] : cases) {
        const LanguageAndCountry split = splitLocaleName(name);
        EXPECT_EQ(split.language, language) << name.toStdString();
        EXPECT_EQ(split.country, country) << name.toStdString();
    }
}

TEST(LocaleSplitTest, TheSystemLocaleNameCarriesAScriptOtherThanTheUsualOne)
{
    // Taiwan's locale, built without a script, still names Hant, while China, the US and Austria
    // get no script part; each name then splits with the script kept in the language.
    const std::vector<std::tuple<QLocale, QString, QString, QString>> cases = {
        {QLocale(QLocale::Chinese, QLocale::Taiwan), "zh_Hant_TW", "zh_Hant", "TW"},
        {QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::HongKong), "zh_Hant_HK", "zh_Hant", "HK"},
        {QLocale(QLocale::Chinese, QLocale::China), "zh_CN", "zh", "CN"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "en_US", "en", "US"},
        {QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia), "sr_Latn_RS", "sr_Latn", "RS"},
        {QLocale(QLocale::German, QLocale::Austria), "de_AT", "de", "AT"},
    };
    for (const auto& [locale, name, language, country] : cases) {
        EXPECT_EQ(localeNameWithScript(locale), name) << name.toStdString();
        const LanguageAndCountry split = splitLocaleName(localeNameWithScript(locale));
        EXPECT_EQ(split.language, language) << name.toStdString();
        EXPECT_EQ(split.country, country) << name.toStdString();
    }
}

TEST(GoogleAnalyticsUseCaseTest, CommonParametersComeFirstThenNumberedOnes)
{
    Fixture f;
    f.useCase->sendLogEvent("ConnectButton", {"ConnectionCode", "Connecting"});
    ASSERT_EQ(f.gateway->events.size(), 1);
    // The six common parameters come before param1 and param2, which number the event's values
    // from one in the order given; country and language come from the fixture's de_AT locale.
    const AnalyticsParams expected = {{"os", "windows"},
                                      {"osVersion", "Windows 11"},
                                      {"country", "AT"},
                                      {"language", "de"},
                                      {"appName", "Zelvo Tavlo"},
                                      {"appVersion", "Version 1.02"},
                                      {"param1", "ConnectionCode"},
                                      {"param2", "Connecting"}};
    EXPECT_EQ(f.gateway->events[0].first, "ConnectButton");
    EXPECT_EQ(f.gateway->events[0].second, expected);
}

TEST(GoogleAnalyticsUseCaseTest, EventWithoutParametersIsDropped)
{
    Fixture f;
    // An empty parameter list sends nothing at all, not even the common parameters.
    f.useCase->sendLogEvent("Empty", {});
    EXPECT_TRUE(f.gateway->events.isEmpty());
}

TEST(GoogleAnalyticsUseCaseTest, ConnectionCountStartsAtOneWhenNeverStored)
{
    Fixture f;
    EXPECT_EQ(waitForTask(f.useCase->incrementConnectionCount()), 1u);
    EXPECT_EQ(f.settings->values.value("ConnectionCount").toUInt(), 1u);
}

TEST(GoogleAnalyticsUseCaseTest, ConnectionCountStopsAt20001)
{
    Fixture f;
    // 20000 is below the limit, so one increment stores 20001; the next call returns 20001 without
    // a write, as the write counter shows.
    f.settings->values["ConnectionCount"] = QVariant::fromValue(20000u);
    EXPECT_EQ(waitForTask(f.useCase->incrementConnectionCount()), 20001u);
    EXPECT_EQ(f.settings->values.value("ConnectionCount").toUInt(), 20001u);
    const int writes = f.settings->writes;
    EXPECT_EQ(waitForTask(f.useCase->incrementConnectionCount()), 20001u);
    EXPECT_EQ(f.settings->writes, writes) << "nothing is written past the limit";
}

TEST(GoogleAnalyticsUseCaseTest, CountsPastTheSignedRangeStayAsTheyAre)
{
    // Stored values at or above 20001, including ones past the signed 32-bit range up to the
    // largest unsigned value, read back unchanged and are neither increased nor written.
    for (const quint32 stored : {20001u, 0x80000000u, 0xFFFFFFFFu}) {
        Fixture f;
        f.settings->values["ConnectionCount"] = QVariant::fromValue(stored);
        EXPECT_EQ(waitForTask(f.useCase->getConnectionCount()), stored);
        EXPECT_EQ(waitForTask(f.useCase->incrementConnectionCount()), stored);
        EXPECT_EQ(f.settings->values.value("ConnectionCount").toUInt(), stored);
        EXPECT_EQ(f.settings->writes, 0);
    }
}

TEST(GoogleAnalyticsUseCaseTest, UnreadableCountIsZeroAndNotCached)
{
    Fixture f;
    // A string that does not convert reads as 0, and the next read sees the newly stored 5 instead
    // of a remembered 0.
    f.settings->values["ConnectionCount"] = QStringLiteral("not a number");
    EXPECT_EQ(waitForTask(f.useCase->getConnectionCount()), 0u);
    f.settings->values["ConnectionCount"] = QVariant::fromValue(5u);
    EXPECT_EQ(waitForTask(f.useCase->getConnectionCount()), 5u);
}

TEST(GoogleAnalyticsUseCaseTest, FailedCountWriteKeepsTheIncreasedCount)
{
    Fixture f;
    // With every write failing, the count still rises from call to call, so the returned value
    // does not depend on the store accepting it.
    f.settings->failWrites = true;
    EXPECT_EQ(waitForTask(f.useCase->incrementConnectionCount()), 1u);
    EXPECT_EQ(waitForTask(f.useCase->incrementConnectionCount()), 2u);
}

} // namespace google_analytics_usecase_test
