#pragma once

#include "Model/UseCaseInterface/app_initialize_usecase_if.h"
#include "Model/UseCaseInterface/google_analytics_usecase_interface.h"
#include "UI/ViewModel/google_analytics_manager.h"

#include <QList>
#include <QStringList>

#include <memory>

struct AnalyticsEvent {
    QString name;
    QStringList params;
};

// Records events as the analytics use case would queue them, with the consent gate and the
// connection count's rules.
struct FakeAnalyticsUseCase : GoogleAnalyticsUseCaseInterface {
    QList<AnalyticsEvent> events;
    // Stays false until `setAnalyticsCollectionEnabled` is called; events sent before that are
    // dropped.
    bool enabled = false;
    quint32 storedCount = 0;
    QCoro::Task<> initialize() override { co_return; }
    void sendLogEvent(QString name, QStringList params) override
    {
        if (enabled)
            events.append({name, params});
    }
    void sendScreenView(QString) override {}
    QCoro::Task<> terminateLogEvent() override { co_return; }
    void setAnalyticsCollectionEnabled(bool e) override { enabled = e; }
    QCoro::Task<quint32> getConnectionCount() override { co_return storedCount; }
    QCoro::Task<quint32> incrementConnectionCount() override
    {
        // The count stops at 20001: at 20000 it still steps to 20001, and after that the check
        // fails and the value stays put.
        if (storedCount <= 20000)
            ++storedCount;
        co_return storedCount;
    }

    // Returns copies of the matching events, in the order they were sent.
    QList<AnalyticsEvent> named(const QString& name) const
    {
        QList<AnalyticsEvent> out;
        for (const auto& e : events)
            if (e.name == name)
                out.append(e);
        return out;
    }
};

struct FakeAppInitialize : AppInitializeUseCaseIF {
    // Drives the usage-survey answer; every other check returns false.
    bool consent = true;
    QCoro::Task<bool> getUsageSurveyParam() override { co_return consent; }
    QCoro::Task<bool> checkPrivacyStatement() override { co_return false; }
    QCoro::Task<bool> checkUsageSurveyAnswered() override { co_return false; }
    QCoro::Task<bool> checkSaveFolderPath() override { co_return false; }
    QCoro::Task<> savePrivacyStatementVer() override { co_return; }
    QCoro::Task<> saveUsageSurverAnsweredVer() override { co_return; }
    QCoro::Task<> saveUsageSurveyAnsweredParam(bool) override { co_return; }
    QCoro::Task<> saveIsResident(bool) override { co_return; }
    QCoro::Task<> saveSaveFolderPath(QString) override { co_return; }
    QCoro::Task<> saveCurrentAppVersion(QString) override { co_return; }
};

// The analytics manager's dependencies over the fake use case, with a start-up that has the
// user's consent; a test adds what else it needs.
inline GoogleAnalyticsManager::Dependencies fakeAnalyticsDependencies(std::shared_ptr<FakeAnalyticsUseCase> useCase)
{
    GoogleAnalyticsManager::Dependencies d;
    d.googleAnalyticsUseCase = std::move(useCase);
    d.appInitializeUseCase = std::make_shared<FakeAppInitialize>();
    return d;
}
