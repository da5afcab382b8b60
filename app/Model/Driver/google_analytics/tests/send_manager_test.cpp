#include "Model/Driver/google_analytics/send_manager.h"
#include "Model/Gateway/google_analytics/send_failed_ga_data_io.h"
#include "testing/fake_support_directory_io.h"
#include "wait_for_task.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <gtest/gtest.h>

#include <deque>
#include <nlohmann/json.hpp>

namespace {

// Answers each post with the next scripted status (200 once the script runs out).
struct FakeHttpState {
    std::deque<long> statuses;
    QStringList bodies;
    int closes = 0;
    // Answers after a turn of the event loop, as a real transfer does.
    bool suspend = false;
};

class FakeHttpClient : public HttpClientInterface {
public:
    explicit FakeHttpClient(std::shared_ptr<FakeHttpState> state) : _state(std::move(state)) {}
    QCoro::Task<HttpResponse> post(QString, QByteArray body, QString contentType) override
    {
        EXPECT_EQ(contentType, "application/json");
        _state->bodies.append(QString::fromUtf8(body));
        if (_state->suspend)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        long status = 200;
        if (!_state->statuses.empty()) {
            status = _state->statuses.front();
            _state->statuses.pop_front();
        }
        co_return status < 0 ? HttpResponse{0, "connection refused"} : HttpResponse{status, {}};
    }
    void close() override { ++_state->closes; }

private:
    std::shared_ptr<FakeHttpState> _state;
};

// A clock the test advances by hand: one pending tick at a time.
struct FakeClock {
    std::vector<int> delays;
    std::function<void()> pending;

    SendManager::Scheduler scheduler()
    {
        return [this](int delay, std::function<void()> callback) {
            delays.push_back(delay);
            pending = std::move(callback);
        };
    }
    void fire()
    {
        ASSERT_TRUE(pending) << "no tick armed";
        auto callback = std::move(pending);
        pending = nullptr;
        callback();
    }
};

class SendManagerTest : public ::testing::Test {
protected:
    std::unique_ptr<SendManager> make()
    {
        return std::make_unique<SendManager>(
            Logger("test"), "https://host/mp/collect", std::make_unique<FakeHttpClient>(http),
            std::make_unique<SendFailedGADataIO>(std::make_unique<FakeSupportDirectoryIO>(file), Logger("test")),
            clock.scheduler());
    }

    QStringList storedBodies() const
    {
        QStringList out;
        for (const auto& v : nlohmann::json::parse(file->content->toStdString()))
            out.append(QString::fromStdString(v.get<std::string>()));
        return out;
    }

    std::shared_ptr<FakeHttpState> http = std::make_shared<FakeHttpState>();
    std::shared_ptr<FakeFileState> file = std::make_shared<FakeFileState>();
    FakeClock clock;
};

TEST_F(SendManagerTest, FirstTickComesOneSecondAfterStart)
{
    auto manager = make();
    waitForTask(manager->start());
    EXPECT_EQ(clock.delays, (std::vector<int>{1000}));
    EXPECT_TRUE(http->bodies.isEmpty());
}

TEST_F(SendManagerTest, BacklogDrainsFastWhileSendsSucceed)
{
    auto manager = make();
    waitForTask(manager->start());
    for (const char* body : {"a", "b", "c"})
        manager->enqueue(body);
    clock.fire(); // a
    clock.fire(); // b
    clock.fire(); // c: queue now empty
    EXPECT_EQ(http->bodies, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(clock.delays, (std::vector<int>{1000, 50, 50, 1000}));
}

TEST_F(SendManagerTest, FailedBodiesAreRetriedOnlyWhileTheQueueIsEmpty)
{
    auto manager = make();
    waitForTask(manager->start());
    http->statuses = {400, 200, -1, 204};
    manager->enqueue("a");
    manager->enqueue("b");
    clock.fire(); // a fails -> failed list; next tick after 1000 ms
    EXPECT_EQ(manager->failedList(), QStringList{"a"});
    clock.fire(); // b from the queue succeeds; the queue is empty now
    clock.fire(); // a retried, fails again: back to the end of the failed list
    EXPECT_EQ(manager->failedList(), QStringList{"a"});
    clock.fire(); // a retried, 204 counts as sent
    EXPECT_TRUE(manager->failedList().isEmpty());
    EXPECT_EQ(http->bodies, (QStringList{"a", "b", "a", "a"}));
    // A success from the failed list with an empty queue waits the normal interval.
    EXPECT_EQ(clock.delays, (std::vector<int>{1000, 1000, 1000, 1000, 1000}));
}

TEST_F(SendManagerTest, FailedListKeepsTheNewestThousand)
{
    auto manager = make();
    waitForTask(manager->start());
    for (int i = 0; i < 1001; ++i) {
        manager->enqueue(QString::number(i));
        http->statuses.push_back(500);
    }
    for (int i = 0; i < 1001; ++i)
        clock.fire();
    ASSERT_EQ(manager->failedList().size(), 1000);
    EXPECT_EQ(manager->failedList().front(), "1");
    EXPECT_EQ(manager->failedList().back(), "1000");
}

TEST_F(SendManagerTest, ExitSendsUntilTheFirstFailureAndStoresTheRest)
{
    auto manager = make();
    waitForTask(manager->start());
    http->statuses = {500, 500, 500};
    for (const char* body : {"f1", "f2", "f3"})
        manager->enqueue(body);
    clock.fire();
    clock.fire();
    clock.fire();
    ASSERT_EQ(manager->failedList(), (QStringList{"f1", "f2", "f3"}));

    manager->enqueue("q1");
    manager->enqueue("q2");
    manager->enqueue("q3");
    http->statuses = {200, -1};
    waitForTask(manager->end());

    // q1 went out; q2 failed and stays at the front; the failed list is not retried at exit.
    EXPECT_EQ(http->bodies.mid(3), (QStringList{"q1", "q2"}));
    EXPECT_EQ(storedBodies(), (QStringList{"f1", "f2", "f3", "q2", "q3"}));
    EXPECT_EQ(http->closes, 1);
    // A tick armed before the end does nothing and arms no other.
    const qsizetype attempts = http->bodies.size();
    clock.fire();
    EXPECT_EQ(http->bodies.size(), attempts);
    EXPECT_FALSE(clock.pending);
}

TEST_F(SendManagerTest, ExitWaitsForTheAttemptUnderWaySoAFailedBodyIsStored)
{
    auto manager = make();
    waitForTask(manager->start());
    http->suspend = true;
    http->statuses = {500};
    manager->enqueue("a");
    clock.fire(); // a is on its way when the exit begins
    ASSERT_TRUE(manager->queue().isEmpty());
    waitForTask(manager->end());
    EXPECT_EQ(storedBodies(), QStringList{"a"});
    EXPECT_FALSE(clock.pending);
}

TEST_F(SendManagerTest, ExitWithNothingLeftWritesNoFile)
{
    auto manager = make();
    waitForTask(manager->start());
    manager->enqueue("a");
    waitForTask(manager->end());
    EXPECT_FALSE(file->content.has_value());
}

TEST_F(SendManagerTest, StartRestoresStoredBodiesAndDeletesTheFile)
{
    file->content = R"(["{\"x\":1}","b"])";
    auto manager = make();
    waitForTask(manager->start());
    EXPECT_EQ(manager->queue(), (QStringList{R"({"x":1})", "b"}));
    EXPECT_FALSE(file->content.has_value());
    EXPECT_EQ(file->deletes, 1);
}

TEST_F(SendManagerTest, UnsentBodiesSurviveARestartInOrder)
{
    {
        auto manager = make();
        waitForTask(manager->start());
        http->statuses = {500, 500, 500, -1};
        for (const char* body : {"f1", "f2", "f3"}) {
            manager->enqueue(body);
            clock.fire();
        }
        manager->enqueue("q1");
        manager->enqueue("q2");
        waitForTask(manager->end());
    }
    auto next = make();
    waitForTask(next->start());
    EXPECT_EQ(next->queue(), (QStringList{"f1", "f2", "f3", "q1", "q2"}));
    EXPECT_FALSE(file->content.has_value());
    EXPECT_EQ(clock.delays.back(), 1000);
}

} // namespace
