// Test projector as a process: serves the files of a folder (sorted by name) as waiting
// whiteboard files and prints one line per request. Certificates are made when none is given.
#include "projector_control_simulator.h"
#include "projector_simulator.h"
#include "test_certificates.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Parses "command:fault", for example "fetch:drop", into (fetch, dropConnection). Text that does
// not split into exactly two known parts gives nullopt. Command::other cannot be named here.
std::optional<std::pair<ProjectorSimulator::Command, ProjectorSimulator::Fault>> parseFault(const QString& text)
{
    static const QMap<QString, ProjectorSimulator::Command> commands{{"check", ProjectorSimulator::Command::check},
                                                                     {"fetch", ProjectorSimulator::Command::fetch},
                                                                     {"delete", ProjectorSimulator::Command::remove}};
    static const QMap<QString, ProjectorSimulator::Fault> faults{
        {"status", ProjectorSimulator::Fault::errorStatus},  {"body", ProjectorSimulator::Fault::unexpectedBody},
        {"slow", ProjectorSimulator::Fault::slow},           {"unauthorized", ProjectorSimulator::Fault::unauthorized},
        {"drop", ProjectorSimulator::Fault::dropConnection}, {"huge", ProjectorSimulator::Fault::hugeBody},
        {"throttle", ProjectorSimulator::Fault::throttled},  {"stall", ProjectorSimulator::Fault::stalled}};
    const QStringList parts = text.split(':');
    if (parts.size() != 2 || !commands.contains(parts[0]) || !faults.contains(parts[1]))
        return std::nullopt;
    return std::pair{commands.value(parts[0]), faults.value(parts[1])};
}

} // namespace

int main(int argc, char* argv[])
{
    // QCoreApplication must exist before the parser processes arguments and before any Qt network
    // objects are built.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Test projector web interface on loopback"));
    parser.addHelpOption();
    const QCommandLineOption certOption("cert", "Server certificate (PEM).", "file");
    const QCommandLineOption keyOption("key", "Server key (PEM).", "file");
    const QCommandLineOption filesOption("files", "Folder whose files wait on the projector.", "folder");
    const QCommandLineOption algorithmOption("algorithm", "MD5, MD5-sess, SHA-256 or SHA-256-sess.", "name", "SHA-256");
    const QCommandLineOption userOption("user", "Digest user name.", "name");
    const QCommandLineOption passwordOption("password", "Digest password.", "text");
    const QCommandLineOption portOption("port", "Loopback port (0: any free one).", "port", "0");
    const QCommandLineOption slowOption("slow-ms", "Delay of a slow answer.", "ms", "6000");
    const QCommandLineOption hugeOption("huge-mib", "Size of the body that fetch:huge answers.", "MiB", "3000");
    const QCommandLineOption throttleOption("throttle-ms", "Wait before each of the 25 pieces of fetch:throttle.", "ms",
                                            "100");
    const QCommandLineOption stallOption("stall-ms", "Pause in the middle of the body of fetch:stall.", "ms", "10000");
    const QCommandLineOption largeFirstOption(
        "large-first-mib", "A whiteboard file of this many generated MiB waits first, before the folder's files.",
        "MiB");
    const QCommandLineOption faultOption(
        "fault",
        "check|fetch|delete : status|body|slow|unauthorized|drop|huge|throttle|stall (repeatable, in order); "
        "fetch:huge answers a generated body of --huge-mib MiB.",
        "command:fault");
    const QCommandLineOption controlPortOption("control-port", "Loopback control port for the model query (0: none).",
                                               "port", "0");
    const QCommandLineOption serialOption("serial", "Serial number the control port answers.", "text", "X41A2B3C4D");
    const QCommandLineOption controlFaultOption("control-fault", "silent|short|garbled|split", "fault");
    parser.addOptions({controlPortOption, serialOption, controlFaultOption});
    parser.addOptions({portOption, certOption, keyOption, filesOption, algorithmOption, userOption, passwordOption,
                       slowOption, hugeOption, throttleOption, stallOption, largeFirstOption, faultOption});
    // Ends the process on --help or an unknown option.
    parser.process(app);

    // Lives until main returns, so generated certificate files stay on disk for the whole event
    // loop and are removed afterwards.
    QTemporaryDir certificateFolder;
    ProjectorSimulator::Options options;
    // Both files must be given. Only one of them falls back to generated certificates.
    if (parser.isSet(certOption) && parser.isSet(keyOption)) {
        options.certificate = parser.value(certOption);
        options.key = parser.value(keyOption);
    } else {
        const TestCertificates made = TestCertificates::create(certificateFolder.path());
        options.certificate = made.selfSignedCertificate;
        options.key = made.selfSignedKey;
    }
    // Passed on unchecked. The Digest check hashes with SHA-256 for any name that starts with
    // "SHA-256", and with MD5 for any other name.
    options.algorithm = parser.value(algorithmOption).toLatin1();
    if (parser.isSet(userOption))
        options.user = parser.value(userOption).toUtf8();
    if (parser.isSet(passwordOption))
        options.password = parser.value(passwordOption).toUtf8();
    // A value that is not a number reads as 0.
    options.slowMs = parser.value(slowOption).toInt();
    // Widened to long long before scaling. The default of 3000 MiB is 3,145,728,000 bytes, which
    // is beyond the int range.
    options.hugeBodyBytes = parser.value(hugeOption).toLongLong() * 1024 * 1024;
    options.throttleGapMs = parser.value(throttleOption).toInt();
    options.stallMs = parser.value(stallOption).toInt();
    options.port = static_cast<quint16>(parser.value(portOption).toUInt());

    // Built only after the options are final, because it takes its own copy of them.
    ProjectorSimulator projector(options);
    // Each --fault adds one use, queued in command-line order. An unknown one exits with code 2
    // before the event loop starts.
    for (const QString& text : parser.values(faultOption)) {
        const auto fault = parseFault(text);
        if (!fault) {
            std::fprintf(stderr, "unknown fault: %s\n", qPrintable(text));
            return 2;
        }
        projector.addFault(fault->first, fault->second);
    }
    // Enqueued before the folder's files, so it is the first file that check and fetch report.
    if (parser.isSet(largeFirstOption))
        projector.enqueueGeneratedFile(parser.value(largeFirstOption).toLongLong() * 1024 * 1024);
    if (parser.isSet(filesOption)) {
        const QDir folder(parser.value(filesOption));
        // Files are sorted by name. A file that cannot be opened is skipped without a message.
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                projector.enqueueFile(file.readAll());
        }
    }
    // Prints one line per answered request. The flush makes each line visible at once when stdout
    // is a pipe.
    projector.setLogListener([](const ProjectorSimulator::LogEntry& entry) {
        std::printf("%s %s %s -> %d\n", ProjectorSimulator::commandName(entry.command),
                    entry.request.method.constData(), entry.request.target.constData(), entry.status);
        std::fflush(stdout);
    });
    std::unique_ptr<ProjectorControlSimulator> control;
    // A control port of 0 means no control simulator is started.
    if (const auto controlPort = static_cast<quint16>(parser.value(controlPortOption).toUInt()); controlPort != 0) {
        static const QMap<QString, ProjectorControlSimulator::Fault> controlFaults{
            {"silent", ProjectorControlSimulator::Fault::noAnswer},
            {"short", ProjectorControlSimulator::Fault::shortReply},
            {"garbled", ProjectorControlSimulator::Fault::garbled},
            {"split", ProjectorControlSimulator::Fault::split}};
        const QString faultName = parser.value(controlFaultOption);
        // An empty name is accepted and maps to Fault::none.
        if (!faultName.isEmpty() && !controlFaults.contains(faultName)) {
            std::fprintf(stderr, "unknown control fault: %s\n", qPrintable(faultName));
            return 2;
        }
        control = std::make_unique<ProjectorControlSimulator>(parser.value(serialOption), controlPort);
        control->setFault(controlFaults.value(faultName, ProjectorControlSimulator::Fault::none));
        std::printf("control port 127.0.0.1:%u\n", control->port());
    }
    // Printed after the control port line, once both servers are listening.
    std::printf("listening 127.0.0.1:%u\n", projector.port());
    std::fflush(stdout);
    return app.exec();
}
