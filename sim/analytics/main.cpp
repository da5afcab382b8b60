// Analytics collection endpoint as a process, on loopback only: answers every collection
// request with 204 and prints one line per event it carries. Its certificates are made in
// the given folder, whose ca.pem the application trusts.
#include "https_test_server.h"
#include "test_certificates.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>

namespace {

void printEvents(const QByteArray& body)
{
    // Parsing with exceptions off gives a discarded value for malformed JSON, so a bad body is
    // printed raw instead of ending the server.
    const auto request = nlohmann::ordered_json::parse(body.toStdString(), nullptr, false);
    if (request.is_discarded() || !request.contains("events") || !request["events"].is_array()) {
        std::printf("analytics: unreadable body: %s\n", body.constData());
        std::fflush(stdout);
        return;
    }
    for (const auto& event : request["events"]) {
        // An event without a name prints as ?, and its params, when present, follow as compact
        // JSON on the same line.
        std::string line = "analytics: " + event.value("name", std::string("?"));
        if (event.contains("params"))
            line += ' ' + event["params"].dump();
        std::printf("%s\n", line.c_str());
    }
    // Flushing after each request lets a reader of a piped stdout see the lines at once.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Analytics collection endpoint on loopback"));
    parser.addHelpOption();
    const QCommandLineOption portOption("port", "Loopback port.", "port");
    const QCommandLineOption folderOption("certificates", "Folder for the certificates (ca.pem is the root).",
                                          "folder");
    parser.addOptions({portOption, folderOption});
    parser.process(app);
    // Both options are required; showHelp prints the usage and exits the process with status 2.
    if (!parser.isSet(portOption) || !parser.isSet(folderOption))
        parser.showHelp(2);

    // The folder must exist before the certificates are made in it.
    QDir().mkpath(parser.value(folderOption));
    const TestCertificates certificates = TestCertificates::create(parser.value(folderOption));
    const auto answer = [](const HttpsTestServer::Request& request) {
        HttpsTestServer::Response response;
        // Only POST requests to /mp/collect with a query are counted; anything else gets 404 and
        // prints nothing.
        if (request.method != "POST" || !request.target.startsWith("/mp/collect?")) {
            response.status = 404;
            return response;
        }
        printEvents(request.body);
        response.status = 204;
        return response;
    };
    std::unique_ptr<HttpsTestServer> server;
    try {
        server = std::make_unique<HttpsTestServer>(certificates.serverCertificate, certificates.serverKey, answer,
                                                   static_cast<quint16>(parser.value(portOption).toUInt()));
    } catch (const std::exception&) {
        std::fprintf(stderr, "analytics: cannot listen on 127.0.0.1:%s\n", qPrintable(parser.value(portOption)));
        return 1;
    }
    // Prints the port the server reports, not the option text.
    std::printf("analytics: collecting on https://127.0.0.1:%u\n", server->port());
    std::fflush(stdout);
    return app.exec();
}
