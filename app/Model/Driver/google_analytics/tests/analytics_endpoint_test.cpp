// The sender against a real HTTPS endpoint on loopback, with a certificate authority made here.
#include "Model/Driver/google_analytics/curl_http_client.h"
#include "Model/Driver/google_analytics/measurement_protocol_driver.h"
#include "Model/Gateway/google_analytics/send_failed_ga_data_io.h"
#include "https_test_server.h"
#include "test_certificates.h"
#include "testing/fake_support_directory_io.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>

namespace {

// Each test gets a fresh HTTPS server on loopback that answers with the scripted statuses in
// order; the certificates are made once per suite inside a temporary folder.
class AnalyticsEndpointTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // These are heap-allocated in SetUpTestSuite so that they outlive every test in the suite.
        folder = new QTemporaryDir;
        certificates = new TestCertificates(TestCertificates::create(folder->path()));
    }
    static void TearDownTestSuite()
    {
        // The certificates are deleted before the folder that holds their files.
        delete certificates;
        delete folder;
    }

    void SetUp() override
    {
        server = std::make_unique<HttpsTestServer>(certificates->serverCertificate, certificates->serverKey,
                                                   [this](const HttpsTestServer::Request&) {
                                                       HttpsTestServer::Response r;
                                                       // Once the script runs out, the response keeps its
                                                       // default values.
                                                       if (!statuses.empty()) {
                                                           r.status = statuses.front();
                                                           statuses.pop_front();
                                                       }
                                                       return r;
                                                   });
    }

    QString url() const
    {
        // The server picks the port; the path and query must arrive verbatim, as the first test
        // checks.
        return QStringLiteral("https://127.0.0.1:%1/mp/collect?api_secret=S3cr3t&measurement_id=G-TEST").arg(server->port());
    }

    std::unique_ptr<CurlHttpClient> client(long requestTimeoutMs = 10000) const
    {
        // The client trusts only the suite's own certificate authority, which issued the server's
        // certificate.
        return std::make_unique<CurlHttpClient>(CurlHttpClient::Options{3000, requestTimeoutMs, certificates->caCertificate});
    }

    static inline QTemporaryDir* folder = nullptr;
    static inline TestCertificates* certificates = nullptr;
    std::unique_ptr<HttpsTestServer> server;
    std::deque<int> statuses;
};

TEST_F(AnalyticsEndpointTest, EventsArriveInOrderWithExactBodies)
{
    auto file = std::make_shared<FakeFileState>();
    std::function<void()> pending;
    // The scheduler only captures the tick callback, so the test fires each tick by hand.
    auto manager = std::make_unique<SendManager>(
        Logger("test"), url(), client(),
        std::make_unique<SendFailedGADataIO>(std::make_unique<FakeSupportDirectoryIO>(file), Logger("test")),
        [&](int, std::function<void()> callback) { pending = std::move(callback); });
    MeasurementProtocolDriver driver(Logger("test"), "client-1", std::move(manager));
    QCoro::waitFor(driver.initialize());

    // This event is sent before enabling and is dropped, so the server should see only the two
    // later events.
    driver.sendLogEvent("Dropped", {{"param1", "x"}});
    driver.setEnabled(true);
    driver.sendLogEvent("Device", {{"os", "windows"}, {"param1", QString::fromUtf8("Hersteller \"ü\"")}});
    driver.sendLogEvent("OpenVersionInfo", {{"os", "windows"}, {"param1", "Open"}});
    // One scripted answer per tick, and both of them count as sent.
    statuses = {204, 200};
    for (int i = 0; i < 2; ++i) {
        // Moving the callback out empties pending, so the wait below can tell when the next tick
        // has been armed.
        auto tick = std::move(pending);
        tick();
        // The attempt runs off the event loop; the next tick is armed once it has ended.
        for (int spin = 0; spin < 500 && !pending; ++spin)
            QCoro::waitFor(QCoro::sleepFor(std::chrono::milliseconds(10)));
    }

    // Exactly two requests: the event sent while disabled never reached the queue.
    ASSERT_EQ(server->requests().size(), 2);
    const auto& first = server->requests()[0];
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.target, "/mp/collect?api_secret=S3cr3t&measurement_id=G-TEST");
    EXPECT_EQ(first.headers.value("content-type"), "application/json");
    EXPECT_EQ(first.body, QByteArray("{\"client_id\":\"client-1\",\"events\":[{\"name\":\"Device\",\"params\":"
                                     "{\"os\":\"windows\",\"param1\":\"Hersteller \\\"\xc3\xbc\\\"\"}}]}"));
    EXPECT_TRUE(server->requests()[1].body.contains("\"name\":\"OpenVersionInfo\""));
}

TEST_F(AnalyticsEndpointTest, StatusDecidesWhetherABodyWasSent)
{
    // The client passes the status through unchanged; deciding which statuses count as sent is
    // left to SendManager.
    const std::vector<std::pair<int, long>> cases = {{200, 200}, {204, 204}, {400, 400}, {503, 503}};
    auto http = client();
    for (const auto& [status, expected] : cases) {
        statuses = {status};
        const HttpResponse response = QCoro::waitFor(http->post(url(), "{}", "application/json"));
        EXPECT_EQ(response.status, expected);
    }
}

TEST_F(AnalyticsEndpointTest, UntrustedCertificateIsRefused)
{
    // The client trusts a certificate that did not issue the server's, so the handshake fails:
    // status 0, some error text, and no request reaches the handler.
    CurlHttpClient http(CurlHttpClient::Options{3000, 10000, certificates->selfSignedCertificate});
    const HttpResponse response = QCoro::waitFor(http.post(url(), "{}", "application/json"));
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.error.isEmpty());
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(AnalyticsEndpointTest, AnswerThatNeverComesIsAbandoned)
{
    server->setHandler([](const HttpsTestServer::Request&) { return HttpsTestServer::Response{200, {}, {}, true}; });
    // The server does record the request, yet the 300 ms request time-out ends the wait with
    // status 0.
    auto http = client(300);
    const HttpResponse response = QCoro::waitFor(http->post(url(), "{}", "application/json"));
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(server->requests().size(), 1);
}

TEST_F(AnalyticsEndpointTest, ProxySettingsAreIgnored)
{
    // Both spellings of the variable point at a loopback proxy address; a 200 shows the client
    // went straight to the server.
    qputenv("https_proxy", "http://127.0.0.1:9");
    qputenv("HTTPS_PROXY", "http://127.0.0.1:9");
    auto http = client();
    const HttpResponse response = QCoro::waitFor(http->post(url(), "{}", "application/json"));
    // The variables are removed before the assertion so that a failure cannot leave them set for
    // later tests.
    qunsetenv("https_proxy");
    qunsetenv("HTTPS_PROXY");
    EXPECT_EQ(response.status, 200);
}

} // namespace
