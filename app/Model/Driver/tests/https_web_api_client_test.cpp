// The projector client against the test projector on loopback: Digest in every algorithm,
// time-outs, no proxy, and the certificate rule (standard validation, else the pinned key).
#include "https_test_server.h"
#include "Model/Driver/certificate_pin_store.h"
#include "Model/Driver/https_web_api_client.h"
#include "projector_simulator.h"
#include "test_certificates.h"
#include "test_time_scale.h"
#include "testing/fake_certificate_pin_store.h"
#include "testing/fake_support_directory_io.h"
#include "wait_for_task.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// Set when the build runs under AddressSanitizer, seen through GCC's macro or Clang's
// __has_feature. heapInUse then reads the sanitizer's count instead of mallinfo2.
#define ZT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZT_ASAN 1
#endif
#endif
#ifdef ZT_ASAN
// AddressSanitizer's own count (GCC installs no header of it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

using namespace std::chrono_literals;

// The credentials every client uses unless a test passes others. The password is also searched for
// in the log lines to show it never appears there.
const DigestCredentials kCredentials{"ZELVOINTAPP", "Qw3rT8#pLm2Zv9!kBn4Xc7&dHs6Ag1Ue"};

class HttpsWebApiClientTest : public ::testing::Test {
protected:
    // Catches each log line with its level for logged() to search. TearDown removes the sink so
    // that later tests do not write into a fixture that is gone.
    void SetUp() override
    {
        Logger::setSink([this](Logger::Level level, std::string_view, std::string_view message) {
            logLines.push_back({level, std::string(message)});
        });
    }
    void TearDown() override { Logger::setSink({}); }

    // selfSigned: a certificate no trusted root vouches for.
    std::unique_ptr<ProjectorSimulator> projector(bool selfSigned, QByteArray algorithm = "SHA-256",
                                                  int slowMs = 1500 * kTestTimeScale)
    {
        ProjectorSimulator::Options options;
        options.certificate = selfSigned ? certificates->selfSignedCertificate : certificates->serverCertificate;
        options.key = selfSigned ? certificates->selfSignedKey : certificates->serverKey;
        options.algorithm = algorithm;
        // How long the slow fault holds an answer, already scaled by kTestTimeScale.
        options.slowMs = slowMs;
        return std::make_unique<ProjectorSimulator>(options);
    }

    // Each client gets its credentials from a coroutine, the shared fake pin store, the test CA as
    // an extra trusted root and no key-change prompt. init is awaited before the client is handed
    // out.
    std::unique_ptr<HttpsWebApiClient> client(DigestCredentials credentials = kCredentials)
    {
        auto c = std::make_unique<HttpsWebApiClient>(
            Logger("web"), [credentials]() -> QCoro::Task<DigestCredentials> { co_return credentials; }, pins,
            HttpsWebApiClient::Options{certificates->caCertificate, nullptr});
        waitForTask(c->init());
        return c;
    }

    static QString url(const ProjectorSimulator& p, const char* path)
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(p.port()).arg(QLatin1String(path));
    }

    bool logged(Logger::Level level, const std::string& part) const
    {
        // True when any line at exactly this level contains the text.
        for (const auto& [l, line] : logLines)
            if (l == level && line.find(part) != std::string::npos)
                return true;
        return false;
    }

    const TestCertificates* certificates = &TestCertificates::shared();
    // A fresh store in each test; the tests read and edit its pins map directly.
    std::shared_ptr<FakeCertificatePinStore> pins = std::make_shared<FakeCertificatePinStore>();
    std::vector<std::pair<Logger::Level, std::string>> logLines;
};

// The parameter is the Digest algorithm the projector demands.
class DigestAlgorithmTest : public HttpsWebApiClientTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DigestAlgorithmTest, AnswersTheChallengeThenReusesItWithACountedNonce)
{
    auto p = projector(false, GetParam());
    p->enqueueFile("file");
    auto c = client();

    const WebApiResponse check = waitForTask(c->requestNoHeader(url(*p, ProjectorSimulator::kCheckPath), 5s));
    EXPECT_EQ(check.status, 200);
    EXPECT_EQ(check.body, "01");
    const WebApiResponse fetch =
        waitForTask(c->request(url(*p, ProjectorSimulator::kFilePath), {{"Referer", "https://x/y"}}, 5s));
    EXPECT_EQ(fetch.status, 200);
    EXPECT_EQ(fetch.body, "file");

    // One 401 for the whole client; the second request is answered at once with nc 2.
    const auto& log = p->log();
    // Three requests reach the projector: the check refused with 401, its answered retry, and the
    // fetch.
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0].status, 401);
    EXPECT_EQ(log[1].status, 200);
    EXPECT_EQ(log[2].status, 200);
    EXPECT_TRUE(log[2].request.headers.value("authorization").contains("nc=00000002"));
    EXPECT_EQ(log[2].request.headers.value("referer"), "https://x/y");
    // No log line may contain the password.
    for (const auto& [level, line] : logLines)
        EXPECT_EQ(line.find(kCredentials.password.toStdString()), std::string::npos) << line;
}

// Runs the test once for each algorithm the client must answer.
INSTANTIATE_TEST_SUITE_P(Algorithms, DigestAlgorithmTest,
                         ::testing::Values("MD5", "MD5-sess", "SHA-256", "SHA-256-sess"));

// The retry with a wrong password gets a second 401. That 401 is returned, not retried again, so
// the projector sees two requests.
TEST_F(HttpsWebApiClientTest, WrongCredentialsEndWithTheSecond401)
{
    auto p = projector(false);
    auto c = client({"ZELVOINTAPP", "wrong"});
    const WebApiResponse r = waitForTask(c->requestNoHeader(url(*p, ProjectorSimulator::kCheckPath), 5s));
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(p->log().size(), 2);
}

// init starts over without the earlier challenge. The second check meets a 401 again, giving four
// requests: 401, 200, 401, 200.
TEST_F(HttpsWebApiClientTest, ANewClientMeetsAFreshChallenge)
{
    auto p = projector(false);
    auto c = client();
    waitForTask(c->requestNoHeader(url(*p, ProjectorSimulator::kCheckPath), 5s));
    waitForTask(c->init());
    const WebApiResponse r = waitForTask(c->requestNoHeader(url(*p, ProjectorSimulator::kCheckPath), 5s));
    EXPECT_EQ(r.status, 200);
    ASSERT_EQ(p->log().size(), 4);
    EXPECT_EQ(p->log()[2].status, 401);
}

// The request's 400 ms time-out against an answer that comes after 10 s: it ends five times
// sooner than the bound, and a request that waited for the answer five times later.
TEST_F(HttpsWebApiClientTest, ASlowAnswerTimesOutAndTheNextRequestGoesThrough)
{
    auto p = projector(false, "SHA-256", 10'000 * kTestTimeScale);
    // Only the check command is slowed. The second check, bounded by 5 s against a 10 s delay,
    // shows that the delay held only the first.
    p->addFault(ProjectorSimulator::Command::check, ProjectorSimulator::Fault::slow);
    auto c = client();
    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(waitForTask(c->requestNoHeader(url(*p, ProjectorSimulator::kCheckPath), 400ms * kTestTimeScale)),
                 WebApiTimeout);
    EXPECT_LT(timer.elapsed(), 2000 * kTestTimeScale);
    EXPECT_EQ(waitForTask(c->requestNoHeader(url(*p, ProjectorSimulator::kCheckPath), 5s)).status, 200);
}

TEST_F(HttpsWebApiClientTest, NeverGoesThroughAProxy)
{
    auto p = projector(false);
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qputenv(name, "http://127.0.0.1:9");
    auto c = client();
    const WebApiResponse r = waitForTask(c->requestNoHeader(url(*p, ProjectorSimulator::kCheckPath), 5s));
    // Unset right after the request and before any check, so later tests run without them.
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    EXPECT_EQ(r.status, 200);
}

// The certificate is signed by the test CA, so standard validation passes and nothing is pinned.
TEST_F(HttpsWebApiClientTest, AValidCertificateNeedsNoPin)
{
    auto p = projector(false);
    auto c = client();
    EXPECT_EQ(waitForTask(c->requestNoHeader(url(*p, ProjectorSimulator::kCheckPath), 5s)).status, 200);
    EXPECT_TRUE(pins->pins.empty());
}

TEST_F(HttpsWebApiClientTest, AnUnvalidatedCertificateIsPinnedAtFirstContactAndThenRequired)
{
    auto p = projector(true);
    // Pins are keyed by address and port.
    const QString host = QStringLiteral("127.0.0.1:%1").arg(p->port());
    auto first = client();
    EXPECT_EQ(waitForTask(first->requestNoHeader(url(*p, ProjectorSimulator::kCheckPath), 5s)).status, 200);
    ASSERT_EQ(pins->pins.count(host), 1u);
    const QByteArray pin = pins->pins[host];

    // A later client is let in by the pin (libcurl checks it during the handshake).
    auto second = client();
    EXPECT_EQ(waitForTask(second->requestNoHeader(url(*p, ProjectorSimulator::kCheckPath), 5s)).status, 200);
    EXPECT_EQ(pins->pins[host], pin);

    // The same address now showing another key is refused before any request is sent.
    pins->pins[host] = QByteArray(44, 'A');
    const qsizetype requests = p->log().size();
    auto third = client();
    EXPECT_THROW(waitForTask(third->requestNoHeader(url(*p, ProjectorSimulator::kCheckPath), 5s)), WebApiError);
    EXPECT_EQ(p->log().size(), requests);
    // The stored pin is kept, not replaced by the key actually seen, and the refusal is logged as
    // an error containing "key changed".
    EXPECT_EQ(pins->pins[host], QByteArray(44, 'A'));
    EXPECT_TRUE(logged(Logger::Level::error, "key changed"));
}

// A server that answers the first request with the given WWW-Authenticate lines (when there
// are any) and every later one with 200.
std::unique_ptr<HttpsTestServer> challengingServer(const TestCertificates& certificates, QList<QByteArray> challenges,
                                                   bool selfSigned = false)
{
    return std::make_unique<HttpsTestServer>(selfSigned ? certificates.selfSignedCertificate
                                                        : certificates.serverCertificate,
                                             selfSigned ? certificates.selfSignedKey : certificates.serverKey,
                                             [challenges, first = true](const HttpsTestServer::Request&) mutable {
                                                 HttpsTestServer::Response response;
                                                 // std::exchange reads first and sets it false, so
                                                 // only the very first request can be challenged.
                                                 // With no challenges, even that request gets 200.
                                                 if (std::exchange(first, false) && !challenges.isEmpty()) {
                                                     response.status = 401;
                                                     for (const QByteArray& challenge : challenges)
                                                         response.headers.append({"WWW-Authenticate", challenge});
                                                 }
                                                 return response;
                                             });
}

TEST_F(HttpsWebApiClientTest, EachChallengeIsAnsweredWithItsOwnValues)
{
    struct Case {
        const char* name;
        QList<QByteArray> challenges;
        QByteArray realm, nonce;
    };
    // On a tie of algorithms the first challenge is answered: realm a, nonce n1. The last case's
    // realm is written as it appears in the header, escapes included.
    const std::vector<Case> cases = {
        {"two on one line",
         {R"(Digest realm="a", nonce="n1", qop="auth", Digest realm="b", nonce="n2", qop="auth")"},
         "a",
         "n1"},
        {"basic before digest", {R"(Basic realm="x", Digest realm="r", nonce="n", qop="auth")"}, "r", "n"},
        {"basic line, then digest line", {R"(Basic realm="x")", R"(Digest realm="r", nonce="n")"}, "r", "n"},
        {"comma and quote in a value", {R"(Digest realm="a, \"b\"", nonce="x=y", qop="auth")"}, R"(a, \"b\")", "x=y"},
    };
    for (const auto& c : cases) {
        auto server = challengingServer(*certificates, c.challenges);
        auto web = client();
        const QString uri = QStringLiteral("https://127.0.0.1:%1/check").arg(server->port());
        EXPECT_EQ(waitForTask(web->requestNoHeader(uri, 5s)).status, 200) << c.name;
        // Exactly two requests: the challenged one and its answer.
        ASSERT_EQ(server->requests().size(), 2) << c.name;
        const QByteArray authorization = server->requests()[1].headers.value("authorization");
        EXPECT_TRUE(authorization.startsWith("Digest ")) << c.name << ": " << authorization.toStdString();
        EXPECT_TRUE(authorization.contains("realm=\"" + c.realm + "\""))
            << c.name << ": " << authorization.toStdString();
        EXPECT_TRUE(authorization.contains("nonce=\"" + c.nonce + "\""))
            << c.name << ": " << authorization.toStdString();
    }
}

TEST_F(HttpsWebApiClientTest, AChallengeWithControlCharactersIsRefused)
{
    // The three challenges hold, in a quoted value, CR followed by a header-like text, control
    // byte 0x01, and DEL.
    for (const QByteArray& challenge :
         {QByteArray("Digest realm=\"a\rInjected: 1\", nonce=\"n\""), QByteArray("Digest realm=\"a\", nonce=\"n\x01\""),
          QByteArray("Digest realm=\"a\", nonce=\"n\", opaque=\"o\x7f\"")}) {
        auto server = challengingServer(*certificates, {challenge});
        auto web = client();
        const QString uri = QStringLiteral("https://127.0.0.1:%1/check").arg(server->port());
        // It is not answered: the 401 is the request's answer.
        logLines.clear();
        EXPECT_EQ(waitForTask(web->requestNoHeader(uri, 5s)).status, 401) << challenge.toStdString();
        EXPECT_TRUE(logged(Logger::Level::error, "no Digest challenge")) << challenge.toStdString();
        // One request: no answered retry went out.
        EXPECT_EQ(server->requests().size(), 1) << challenge.toStdString();
    }
}

TEST_F(HttpsWebApiClientTest, OnlyAnAnswerThatAcceptedOurCredentialsPinsTheKey)
{
    // A self-signed projector, so only a pin could let a client in later.
    auto p = projector(true);
    const QString host = QStringLiteral("127.0.0.1:%1").arg(p->port());

    // The login fails: the device proved nothing, so nothing is pinned.
    auto refused = client({"ZELVOINTAPP", "wrong"});
    EXPECT_EQ(waitForTask(refused->requestNoHeader(url(*p, ProjectorSimulator::kCheckPath), 5s)).status, 401);
    EXPECT_TRUE(pins->pins.empty());

    // A device that asks for no credentials at all does not take the pin either.
    auto open = challengingServer(*certificates, {}, true);
    auto anonymous = client();
    const QString openUri = QStringLiteral("https://127.0.0.1:%1/check").arg(open->port());
    EXPECT_EQ(waitForTask(anonymous->requestNoHeader(openUri, 5s)).status, 200);
    EXPECT_TRUE(pins->pins.empty());

    // The first accepted login pins the key, also for a client that failed before on that handle.
    EXPECT_EQ(waitForTask(refused->requestNoHeader(url(*p, ProjectorSimulator::kCheckPath), 5s)).status, 401);
    auto accepted = client();
    EXPECT_EQ(waitForTask(accepted->requestNoHeader(url(*p, ProjectorSimulator::kCheckPath), 5s)).status, 200);
    // That failed client's earlier 401 left nothing behind: the accepted login alone stored the
    // pin.
    EXPECT_EQ(pins->pins.count(host), 1u);
}

// A server whose every answer is a generated body of the given size.
std::unique_ptr<HttpsTestServer> generatingServer(const TestCertificates& certificates, qint64 size)
{
    return std::make_unique<HttpsTestServer>(certificates.serverCertificate, certificates.serverKey,
                                             [size](const HttpsTestServer::Request&) {
                                                 HttpsTestServer::Response response;
                                                 response.generatedBodySize = size;
                                                 return response;
                                             });
}

// A body exactly at its bound passes, and one byte more throws WebApiBodyTooLarge. In memory the
// bound is WebApiClientIf::kMaxBodyInMemory; for a file it is the caller's, here 100000. The file
// stays only when accepted: 100000 bytes are kept, and 100001 leave no file.
TEST_F(HttpsWebApiClientTest, ABodyPastItsBoundIsRefusedAndAFileOfItIsRemoved)
{
    constexpr qint64 kFileBound = 100'000;
    const struct {
        const char* name;
        bool toFile;
        qint64 size;
        bool refused;
    } cases[] = {
        {"in memory, at the bound", false, WebApiClientIf::kMaxBodyInMemory, false},
        {"in memory, past the bound", false, WebApiClientIf::kMaxBodyInMemory + 1, true},
        {"to a file, at the bound", true, kFileBound, false},
        {"to a file, past the bound", true, kFileBound + 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = generatingServer(*certificates, c.size);
        auto web = client();
        const QString uri = QStringLiteral("https://127.0.0.1:%1/file").arg(server->port());
        // A fresh folder in each case, so a file left by an earlier case cannot pass the check.
        QTemporaryDir folder;
        const QString path = folder.filePath("body");
        // fetch returns the body size for both routes, so one comparison serves all four cases.
        const auto fetch = [&]() -> QCoro::Task<qint64> {
            if (!c.toFile) {
                const WebApiResponse r = co_await web->requestNoHeader(uri, 20s);
                co_return r.body.size();
            }
            const WebApiFileResponse r = co_await web->requestToFile(uri, {}, 20s, path, kFileBound);
            co_return r.size;
        };
        if (c.refused) {
            EXPECT_THROW(waitForTask(fetch()), WebApiBodyTooLarge);
        } else {
            EXPECT_EQ(waitForTask(fetch()), c.size);
        }
        EXPECT_EQ(QFileInfo::exists(path), c.toFile && !c.refused);
    }
}

// The 401's error page is longer than the final body. Reading back exactly "file" shows the file
// was emptied before the second answer, not overwritten in place.
TEST_F(HttpsWebApiClientTest, AFileHoldsTheBodyOfTheLastAnswerOnly)
{
    HttpsTestServer server(
        certificates->serverCertificate, certificates->serverKey,
        [first = true](const HttpsTestServer::Request&) mutable {
            HttpsTestServer::Response response;
            if (std::exchange(first, false)) {
                response.status = 401;
                response.headers.append({"WWW-Authenticate", QByteArray(R"(Digest realm="r", nonce="n")")});
                response.body = "<html>An error page longer than the file</html>";
            } else {
                response.body = "file";
            }
            return response;
        });
    auto web = client();
    QTemporaryDir folder;
    const QString path = folder.filePath("body");
    const QString uri = QStringLiteral("https://127.0.0.1:%1/file").arg(server.port());
    const WebApiFileResponse r = waitForTask(web->requestToFile(uri, {}, 5s, path, 1000));
    EXPECT_EQ(r.status, 200);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "file");
}

#ifdef __GLIBC__
// The bytes that the process's allocator has handed out and not taken back: what it holds in
// memory, whichever thread holds it (under AddressSanitizer without what its quarantine keeps
// of freed blocks).
qint64 heapInUse()
{
#ifdef ZT_ASAN
    // The sanitizer's count of bytes its allocator has handed out and not yet freed.
    return static_cast<qint64>(__sanitizer_get_current_allocated_bytes());
#else
    // uordblks counts bytes in allocated arena blocks and hblkhd bytes in blocks mapped on their
    // own; their sum is the heap in use.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<qint64>(info.uordblks + info.hblkhd);
#endif
}

// The heap in use, sampled on a thread of its own until stopped: the highest value seen.
class HeapPeak {
public:
    // Samples every 2 ms, so a peak shorter than that may be missed. _peak is only read after the
    // thread is joined.
    HeapPeak()
        : _thread([this] {
              while (!_stop) {
                  _peak = std::max<qint64>(_peak, heapInUse());
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          })
    {
    }
    ~HeapPeak() { stop(); }
    // stop can run twice, from the test and then from the destructor; joinable keeps the second
    // call from joining again.
    qint64 stop()
    {
        _stop = true;
        if (_thread.joinable())
            _thread.join();
        return _peak;
    }

private:
    std::atomic<bool> _stop{false};
    std::atomic<qint64> _peak{0};
    std::thread _thread;
};

TEST_F(HttpsWebApiClientTest, ABodyWrittenToAFileCostsNoMemoryPerByte)
{
    // 300 × 1024 × 1024 = 314572800 bytes. This is also passed as the file's bound, so the whole
    // body is allowed.
    constexpr qint64 kBody = 300LL * 1024 * 1024;
    // Far below the body: holding it would grow the heap by 300 MiB at least.
    constexpr qint64 kAllowedGrowth = 40LL * 1024 * 1024;
    auto server = generatingServer(*certificates, kBody);
    auto web = client();
    QTemporaryDir folder;
    const QString path = folder.filePath("body");
    const QString uri = QStringLiteral("https://127.0.0.1:%1/file").arg(server->port());

    const qint64 before = heapInUse();
    HeapPeak peak;
    const WebApiFileResponse r = waitForTask(web->requestToFile(uri, {}, 300s, path, kBody));
    // Growth is the highest sample less the heap measured just before the request.
    const qint64 growth = peak.stop() - before;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.size, kBody);
    EXPECT_EQ(QFileInfo(path).size(), kBody);
    EXPECT_LT(growth, kAllowedGrowth) << "the heap grew by " << growth / (1024 * 1024) << " MiB";
}
#endif

// The user's answer to a changed key, given from a script after a turn of the event loop;
// records whom it was asked about.
class ScriptedKeyChangePrompt : public CertificateKeyChangePromptIF {
public:
    explicit ScriptedKeyChangePrompt(bool answer) : answer(answer) {}
    // setHandler, withdraw and allow do nothing here; each question gets the scripted answer.
    void setHandler(Handler) override {}
    void withdraw() override {}
    void allow() override {}
    QCoro::Task<bool> acceptChangedKey(QString address) override
    {
        asked.append(address);
        // The user answers a dialog later, on the event loop.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return answer;
    }

    bool answer;
    QStringList asked;
};

// A projector pinned with one key is reset and comes back on the same address with a second
// key (no trusted root vouches for either).
TEST_F(HttpsWebApiClientTest, AChangedKeyIsPutToTheUserOncePerConnectionAndOnlyAnAcceptedKeyGetsThrough)
{
    // Plays the story twice, refusing and then accepting. The pins are cleared so each round
    // starts with none.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accepted" : "refused");
        pins->pins.clear();
        const auto prompt = std::make_shared<ScriptedKeyChangePrompt>(accept);
        const auto connect = [&] {
            auto c = std::make_unique<HttpsWebApiClient>(
                Logger("web"), []() -> QCoro::Task<DigestCredentials> { co_return kCredentials; }, pins,
                HttpsWebApiClient::Options{{}, prompt});
            waitForTask(c->init());
            return c;
        };
        ProjectorSimulator::Options options;
        options.certificate = certificates->serverCertificate;
        options.key = certificates->serverKey;
        auto p = std::make_unique<ProjectorSimulator>(options);
        const QString host = QStringLiteral("127.0.0.1:%1").arg(p->port());
        EXPECT_EQ(waitForTask(connect()->requestNoHeader(url(*p, ProjectorSimulator::kCheckPath), 5s)).status, 200);
        const QByteArray firstPin = pins->pins[host];
        ASSERT_FALSE(firstPin.isEmpty());

        // The second projector takes the first one's port, so the pin's key, address plus port,
        // stays the same.
        options.port = p->port();
        p.reset();
        options.certificate = certificates->selfSignedCertificate;
        options.key = certificates->selfSignedKey;
        p = std::make_unique<ProjectorSimulator>(options);
        p->enqueueFile(QByteArray("PK\x03\x04 page", 9));
        QFile second(certificates->selfSignedCertificate);
        ASSERT_TRUE(second.open(QIODevice::ReadOnly));
        // The pin is computed from the certificate file itself, to compare with what the client
        // stores once the key is accepted.
        const QByteArray secondPin = publicKeyPin(second.readAll());

        auto client = connect();
        if (!accept) {
            EXPECT_THROW(waitForTask(client->requestNoHeader(url(*p, ProjectorSimulator::kFilePath), 5s)), WebApiError);
            EXPECT_THROW(waitForTask(client->requestNoHeader(url(*p, ProjectorSimulator::kFilePath), 5s)), WebApiError);
            // Two requests on one client ask only once. After init a third request asks again, no
            // request ever reaches the projector, and the queued file is still waiting.
            EXPECT_EQ(prompt->asked, QStringList{host}) << "asked once in a connection";
            EXPECT_TRUE(p->log().isEmpty()) << "no request passes a refused key";
            EXPECT_EQ(pins->pins[host], firstPin);
            waitForTask(client->init());
            EXPECT_THROW(waitForTask(client->requestNoHeader(url(*p, ProjectorSimulator::kFilePath), 5s)), WebApiError);
            EXPECT_EQ(prompt->asked.size(), 2) << "asked again in the next connection";
            EXPECT_EQ(p->waitingFiles(), 1u);
        } else {
            const WebApiResponse file =
                waitForTask(client->requestNoHeader(url(*p, ProjectorSimulator::kFilePath), 5s));
            EXPECT_EQ(file.status, 200);
            EXPECT_EQ(file.body, QByteArray("PK\x03\x04 page", 9));
            // A fresh client then passes without another question.
            EXPECT_EQ(pins->pins[host], secondPin) << "the accepted key replaces the pin";
            EXPECT_EQ(waitForTask(connect()->requestNoHeader(url(*p, ProjectorSimulator::kCheckPath), 5s)).status, 200);
            EXPECT_EQ(prompt->asked, QStringList{host}) << "the new pin lets later connections in unasked";
        }
    }
}

// Like the real file object, which takes its path only once.
class BindsOnceFile : public FakeSupportDirectoryIO {
public:
    using FakeSupportDirectoryIO::FakeSupportDirectoryIO;
    QCoro::Task<> init(QString fileName) override
    {
        // std::exchange returns the old flag: the first call sees false and goes on, and any later
        // call throws.
        if (std::exchange(_bound, true))
            throw std::logic_error("init called twice");
        return FakeSupportDirectoryIO::init(std::move(fileName));
    }

private:
    bool _bound = false;
};

TEST(CertificatePinStore, ARefusedFileIsReadAgainOnceRepaired)
{
    auto file = std::make_shared<FakeFileState>();
    file->content = QStringLiteral("{not json");
    CertificatePinStore store(std::make_unique<BindsOnceFile>(file), Logger("pins"));
    // A fresh store must not init its file again when it retries after a refused read.
    // BindsOnceFile would then throw logic_error, which does not match the runtime_error the test
    // expects.
    EXPECT_THROW(waitForTask(store.pin("10.0.0.5")), std::runtime_error);

    file->content = QStringLiteral(R"({"10.0.0.5":"abc="})");
    EXPECT_EQ(waitForTask(store.pin("10.0.0.5")), std::optional<QByteArray>("abc="));
    waitForTask(store.setPin("10.0.0.6", "def="));
    EXPECT_EQ(waitForTask(store.pin("10.0.0.6")), std::optional<QByteArray>("def="));
}

TEST(CertificatePinStore, KeepsPinsInItsFileAcrossInstances)
{
    auto file = std::make_shared<FakeFileState>();
    {
        CertificatePinStore store(std::make_unique<FakeSupportDirectoryIO>(file), Logger("pins"));
        // A missing pin is an empty optional, not an error.
        EXPECT_FALSE(waitForTask(store.pin("10.0.0.5")).has_value());
        waitForTask(store.setPin("10.0.0.5", "abc="));
    }
    CertificatePinStore again(std::make_unique<FakeSupportDirectoryIO>(file), Logger("pins"));
    EXPECT_EQ(waitForTask(again.pin("10.0.0.5")), std::optional<QByteArray>("abc="));
    EXPECT_FALSE(waitForTask(again.pin("10.0.0.6")).has_value());

    // A damaged file is not taken as "no pins": that would let any key in.
    for (const QString& content : {QStringLiteral("{not json"),
                                   R"({"10.0.0.5":"abc=","x":)" + QString(100000, '[') + QString(100000, ']') + "}"}) {
        file->content = content;
        CertificatePinStore damaged(std::make_unique<FakeSupportDirectoryIO>(file), Logger("pins"));
        EXPECT_THROW(waitForTask(damaged.pin("10.0.0.5")), std::exception);
    }
}

} // namespace
