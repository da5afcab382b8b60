// The sender against a real HTTPS endpoint on loopback, with a certificate authority made here.
#include "Model/Driver/google_analytics/curl_http_client.h"
#include "Model/Driver/google_analytics/measurement_protocol_driver.h"
#include "Model/Gateway/google_analytics/send_failed_ga_data_io.h"
#include "Model/UseCase/app_initialize_usecase.h"
#include "https_test_server.h"
#include "test_certificates.h"
#include "Model/Gateway/google_analytics/measurement_protocol_gateway.h"
#include "Model/UseCase/google_analytics_usecase.h"
#include "UI/ViewModel/google_analytics_manager.h"
#include "testing/fake_persistence_service.h"
#include "testing/fake_registry_io.h"
#include "testing/fake_support_directory_io.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>

namespace {

// Each test gets a fresh HTTPS server built from the shared test certificates. statuses is a queue
// of HTTP status codes the handler answers with, one per request, taken from the front.
class AnalyticsEndpointTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler captures this, so a status queued after SetUp, even inside a test, still
        // shapes the next answer.
        server = std::make_unique<HttpsTestServer>(certificates->serverCertificate, certificates->serverKey,
                                                   [this](const HttpsTestServer::Request&) {
                                                       HttpsTestServer::Response r;
                                                       // Once the queue is empty the handler sends a
                                                       // default Response. ProxySettingsAreIgnored, which
                                                       // queues nothing, expects that to come back as 200.
                                                       // Popping means each queued status is used once:
                                                       // {204, 200} answers the first request 204 and the
                                                       // second 200.
                                                       if (!statuses.empty()) {
                                                           r.status = statuses.front();
                                                           statuses.pop_front();
                                                       }
                                                       return r;
                                                   });
    }

    // The port comes from the running server, so this only works after SetUp. The tests compare
    // the request target with the path and query of this URL.
    QString url() const
    {
        return QStringLiteral("https://127.0.0.1:%1/mp/collect?api_secret=S3cr3t&measurement_id=G-TEST")
            .arg(server->port());
    }

    // The client trusts the authority that signed the server certificate, so the handshake
    // succeeds. The request timeout in milliseconds is the only option a test varies.
    std::unique_ptr<CurlHttpClient> client(long requestTimeoutMs = 10000) const
    {
        return std::make_unique<CurlHttpClient>(
            CurlHttpClient::Options{3000, requestTimeoutMs, certificates->caCertificate});
    }

    // A pointer to the shared certificate set. The fixture only reads through it.
    const TestCertificates* certificates = &TestCertificates::shared();
    std::unique_ptr<HttpsTestServer> server;
    std::deque<int> statuses;
};

// The SendManager gets a scheduler that only stores its callback in pending instead of arming a
// timer, so the test fires each send tick by hand.
TEST_F(AnalyticsEndpointTest, EventsArriveInOrderWithExactBodies)
{
    // An in-memory file state for the store of events that failed to send.
    auto file = std::make_shared<FakeFileState>();
    std::function<void()> pending;
    auto manager = std::make_unique<SendManager>(
        Logger("test"), url(), client(),
        std::make_unique<SendFailedGADataIO>(std::make_unique<FakeSupportDirectoryIO>(file), Logger("test")),
        [&](int, std::function<void()> callback) { pending = std::move(callback); });
    // "client-1" is the client_id expected in the exact body below.
    MeasurementProtocolDriver driver(Logger("test"), "client-1", std::move(manager));
    // The driver is initialized before any event is given to it.
    QCoro::waitFor(driver.initialize());

    // This event is given before setEnabled(true), so no request carries it. The first request is
    // the Device event.
    driver.sendLogEvent("Dropped", {{"param1", "x"}});
    driver.setEnabled(true);
    // Quotes and a non-ASCII letter test the JSON escaping. The body must hold \" and the UTF-8
    // bytes of ü.
    driver.sendLogEvent("Device", {{"os", "windows"}, {"param1", QString::fromUtf8("Hersteller \"ü\"")}});
    driver.sendLogEvent("OpenVersionInfo", {{"os", "windows"}, {"param1", "Open"}});
    // Both answers are success codes, so each of the two ticks delivers one event.
    statuses = {204, 200};
    for (int i = 0; i < 2; ++i) {
        // pending is taken before the tick runs, so the wait below can see when the next tick is
        // armed.
        auto tick = std::move(pending);
        tick();
        // The attempt runs off the event loop; the next tick is armed once it has ended.
        for (int spin = 0; spin < 500 && !pending; ++spin)
            QCoro::waitFor(QCoro::sleepFor(std::chrono::milliseconds(10)));
    }

    ASSERT_EQ(server->requests().size(), 2);
    const auto& first = server->requests()[0];
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.target, "/mp/collect?api_secret=S3cr3t&measurement_id=G-TEST");
    EXPECT_EQ(first.headers.value("content-type"), "application/json");
    // The body is compared byte for byte: the client_id, then an events array holding the one
    // event with its params in the order they were given.
    EXPECT_EQ(first.body, QByteArray("{\"client_id\":\"client-1\",\"events\":[{\"name\":\"Device\",\"params\":"
                                     "{\"os\":\"windows\",\"param1\":\"Hersteller \\\"\xc3\xbc\\\"\"}}]}"));
    // The second request carries the later event, so the queue order is kept.
    EXPECT_TRUE(server->requests()[1].body.contains("\"name\":\"OpenVersionInfo\""));
}

// The client returns each HTTP status as it is, error codes included. A status of 0 is left for
// transport failures, as the tests below show.
TEST_F(AnalyticsEndpointTest, StatusDecidesWhetherABodyWasSent)
{
    const std::vector<std::pair<int, long>> cases = {{200, 200}, {204, 204}, {400, 400}, {503, 503}};
    auto http = client();
    for (const auto& [status, expected] : cases) {
        // One status is queued per request, so each post gets its own answer.
        statuses = {status};
        const HttpResponse response = QCoro::waitFor(http->post(url(), "{}", "application/json"));
        EXPECT_EQ(response.status, expected);
    }
}

// The self-signed certificate is the only trusted root here, so the server's chain fails to
// verify. The result is status 0 with an error text, and the server records no request.
TEST_F(AnalyticsEndpointTest, UntrustedCertificateIsRefused)
{
    CurlHttpClient http(CurlHttpClient::Options{3000, 10000, certificates->selfSignedCertificate});
    const HttpResponse response = QCoro::waitFor(http.post(url(), "{}", "application/json"));
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.error.isEmpty());
    EXPECT_TRUE(server->requests().isEmpty());
}

// With a 300 ms request timeout the client gives up waiting for the answer and reports status 0.
TEST_F(AnalyticsEndpointTest, AnswerThatNeverComesIsAbandoned)
{
    server->setHandler([](const HttpsTestServer::Request&) { return HttpsTestServer::Response{200, {}, {}, true}; });
    auto http = client(300);
    const HttpResponse response = QCoro::waitFor(http->post(url(), "{}", "application/json"));
    EXPECT_EQ(response.status, 0);
    // The server did record the request, so the failure came from the missing answer and not from
    // the connection.
    EXPECT_EQ(server->requests().size(), 1);
}

TEST_F(AnalyticsEndpointTest, ProxySettingsAreIgnored)
{
    // Both spellings of the proxy variable point at a loopback port. The request still gets the
    // test server's 200, which shows the client does not go through them.
    qputenv("https_proxy", "http://127.0.0.1:9");
    qputenv("HTTPS_PROXY", "http://127.0.0.1:9");
    auto http = client();
    const HttpResponse response = QCoro::waitFor(http->post(url(), "{}", "application/json"));
    // The variables are unset before the check, so they don't reach the tests that follow.
    qunsetenv("https_proxy");
    qunsetenv("HTTPS_PROXY");
    EXPECT_EQ(response.status, 200);
}

// The whole chain as the application builds it, with real timers, against the endpoint.
class AnalyticsChainTest : public AnalyticsEndpointTest {
protected:
    // The chain is built here with real timers: no scheduler is passed to SendManager. Every
    // driver stores failed events through the fixture's shared file, so a later use case reads
    // what an earlier one stored.
    std::shared_ptr<GoogleAnalyticsUseCase> makeUseCase()
    {
        const auto makeDriver = [this](QString clientId) -> std::unique_ptr<MeasurementProtocolDriverInterface> {
            auto sendManager = std::make_unique<SendManager>(
                Logger("test"), url(), client(),
                std::make_unique<SendFailedGADataIO>(std::make_unique<FakeSupportDirectoryIO>(file), Logger("test")));
            return std::make_unique<MeasurementProtocolDriver>(Logger("test"), clientId, std::move(sendManager));
        };
        // The gateway gets a driver factory keyed by client id and an id generator. "new-id" is
        // the client_id seen in every body below.
        auto gateway = std::make_unique<MeasurementProtocolGateway>(Logger("test"), registry, makeDriver,
                                                                    [] { return QStringLiteral("new-id"); });
        // The SystemInfo values reappear in each event's params: "Windows 11" as osVersion, and
        // "ja_JP" split into country "JP" and language "ja".
        return std::make_shared<GoogleAnalyticsUseCase>(
            std::move(gateway), std::make_unique<FakePersistenceService>(settings), Logger("test"),
            GoogleAnalyticsUseCase::SystemInfo{"Windows 11", "ja_JP"});
    }

    // The manager gets its dependencies from a factory. The use case is shared, while the
    // AppInitializeUseCase is new but reads the same settings.
    std::unique_ptr<GoogleAnalyticsManager> makeManager(std::shared_ptr<GoogleAnalyticsUseCase> useCase)
    {
        return std::make_unique<GoogleAnalyticsManager>([useCase, this] {
            GoogleAnalyticsManager::Dependencies d;
            d.googleAnalyticsUseCase = useCase;
            d.appInitializeUseCase = std::make_shared<AppInitializeUseCase>(
                std::make_unique<FakePersistenceService>(settings), Logger("test"));
            return d;
        });
    }

    // Polls at most 600 × 10 ms, about six seconds, and returns early once enough requests have
    // arrived. It never fails by itself: the ASSERT that follows checks the count.
    void waitForRequests(qsizetype count)
    {
        for (int spin = 0; spin < 600 && server->requests().size() < count; ++spin)
            QCoro::waitFor(QCoro::sleepFor(std::chrono::milliseconds(10)));
    }

    // The registry, settings and file outlive each use case, so a second makeManager acts as a
    // restart over the same stored state.
    FakeRegistryIO registry;
    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
    std::shared_ptr<FakeFileState> file = std::make_shared<FakeFileState>();
};

TEST_F(AnalyticsChainTest, FacadeEventsReachTheEndpointInOrder)
{
    // A value of 1 lets events be sent. The restart test sets 0 to withdraw consent.
    settings->values["ResearchUsageSituation"] = QVariant::fromValue(1u);
    auto manager = makeManager(makeUseCase());
    QCoro::waitFor(manager->initialize());
    manager->sendOpenVersionInfoEvent();
    manager->sendScreenShareOptionEvent(true);
    manager->sendTraySelectedEvent("exit_app");
    waitForRequests(3);

    // Each facade call becomes a request of its own, in call order.
    ASSERT_EQ(server->requests().size(), 3);
    const QByteArray common =
        R"("os":"windows","osVersion":"Windows 11","country":"JP","language":"ja","appName":"Zelvo Tavlo","appVersion":"Version 1.02")";
    // Each facade call puts its own param1 text after the common params: the version info event
    // sends "Open", and screen share with true sends "Enabled".
    EXPECT_EQ(server->requests()[0].body, R"({"client_id":"new-id","events":[{"name":"OpenVersionInfo","params":{)" +
                                              common + R"(,"param1":"Open"}}]})");
    EXPECT_EQ(server->requests()[1].body, R"({"client_id":"new-id","events":[{"name":"ScreenShareOption","params":{)" +
                                              common + R"(,"param1":"Enabled"}}]})");
    // The tray's "exit_app" selection is reported as "ExitApp".
    EXPECT_TRUE(server->requests()[2].body.contains(R"("param1":"ExitApp")"));
    // Every event was accepted, so dispose leaves nothing to store.
    QCoro::waitFor(manager->dispose());
    EXPECT_FALSE(file->content.has_value()) << "nothing left to store";
}

TEST_F(AnalyticsChainTest, UnsentEventsSurviveARestartThroughTheFile)
{
    settings->values["ResearchUsageSituation"] = QVariant::fromValue(1u);
    // Only one failure is queued, so every later request gets the default success answer.
    statuses = {503};
    {
        // Exit before the first tick: the flush fails at once and both events are stored.
        auto manager = makeManager(makeUseCase());
        QCoro::waitFor(manager->initialize());
        manager->sendOpenVersionInfoEvent();
        manager->sendOpenSaveFolderEvent();
        QCoro::waitFor(manager->dispose());
    }
    // Only the first attempt reached the server. The file now holds the events that were not sent.
    ASSERT_EQ(server->requests().size(), 1);
    ASSERT_TRUE(file->content.has_value());

    // Next run: consent withdrawn, yet the stored events still go out, in order.
    settings->values["ResearchUsageSituation"] = QVariant::fromValue(0u);
    // A fresh manager, use case and driver over the same registry, settings and file, as in a new
    // run of the application.
    auto manager = makeManager(makeUseCase());
    QCoro::waitFor(manager->initialize());
    // initialize has read the stored events and removed the file.
    EXPECT_FALSE(file->content.has_value()) << "the file is deleted once read";
    manager->sendOpenVersionInfoEvent();
    waitForRequests(3);
    const auto& requests = server->requests();
    // The three requests are the failed attempt and the two stored events sent again in order.
    ASSERT_EQ(requests.size(), 3);
    // The resend carries the same body as the attempt that failed.
    EXPECT_EQ(requests[1].body, requests[0].body);
    EXPECT_TRUE(requests[2].body.contains("OpenSaveFolder"));
    QCoro::waitFor(manager->dispose());
    EXPECT_FALSE(file->content.has_value());
}

} // namespace
