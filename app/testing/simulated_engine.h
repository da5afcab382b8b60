#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

// The stand-in engine library for one test: its scenario and journal files in a folder of
// their own, named to the library through its environment variables.
class SimulatedEngine {
public:
    using Json = nlohmann::json;

    SimulatedEngine()
        : _scenarioPath(_dir.filePath(QStringLiteral("scenario.json")).toStdString()),
          _journalPath(_dir.filePath(QStringLiteral("journal.jsonl")).toStdString())
    {
        qputenv("KRV_ENGN_SCENARIO", QByteArray::fromStdString(_scenarioPath));
        qputenv("KRV_ENGN_JOURNAL", QByteArray::fromStdString(_journalPath));
        writeScenario(Json::object());
    }
    ~SimulatedEngine()
    {
        qunsetenv("KRV_ENGN_SCENARIO");
        qunsetenv("KRV_ENGN_JOURNAL");
    }
    SimulatedEngine(const SimulatedEngine&) = delete;
    SimulatedEngine& operator=(const SimulatedEngine&) = delete;

    bool isValid() const { return _dir.isValid(); }
    QString filePath(const QString& name) const { return _dir.filePath(name); }
    const std::string& journalPath() const { return _journalPath; }

    void writeScenario(const Json& scenario) const { std::ofstream(_scenarioPath) << scenario.dump(); }
    void clearJournal() const { std::ofstream(_journalPath, std::ios::trunc); }

    std::vector<Json> journal() const
    {
        std::vector<Json> entries;
        std::ifstream in(_journalPath);
        for (std::string line; std::getline(in, line);)
            entries.push_back(Json::parse(line));
        return entries;
    }

    // The journal lines of one export's calls, in call order.
    std::vector<Json> entriesOf(const std::string& call) const
    {
        std::vector<Json> matching;
        for (const auto& entry : journal())
            if (entry.value("call", "") == call)
                matching.push_back(entry);
        return matching;
    }

private:
    QTemporaryDir _dir;
    std::string _scenarioPath;
    std::string _journalPath;
};

// A projector of the engine's scenario on the PC's network; `changes` replaces its fields.
inline nlohmann::json lanProjector(int id, const std::string& name,
                                   const nlohmann::json& changes = nlohmann::json::object())
{
    nlohmann::json p{{"id", id},
                     {"ssid", "AP-" + std::to_string(id)},
                     {"name", name},
                     {"ipAddress", "127.0.10." + std::to_string(id)},
                     {"uniqInfo", "00-1a-ff-01-02-0" + std::to_string(id)},
                     {"pjStatus", 0},
                     {"securityType", 2},
                     {"isFindManualMode", 1},
                     {"isFindEasyMode", 1},
                     {"randomData", "00012"},
                     {"passPhrase", "secret"}};
    p.update(changes);
    return p;
}

// Runs the event loop until done() holds or the time is up; answers done().
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}
