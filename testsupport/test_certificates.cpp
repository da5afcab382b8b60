#include "test_certificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

// Throws with openssl's error output when it cannot start, runs past 60 seconds, or exits nonzero.
void openssl(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        throw std::runtime_error("openssl failed: " + process.readAllStandardError().toStdString());
}

} // namespace

TestCertificates TestCertificates::create(const QString& folder)
{
    QDir().mkpath(folder);
    QFile ext(QDir(folder).filePath(QStringLiteral("san.ext")));
    ext.open(QIODevice::WriteOnly);
    ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n");
    ext.close();

    // Valid for two days, long enough for any test run.
    const QString days = QStringLiteral("2");
    openssl(folder, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days",
                     days, "-subj", "/CN=Test CA"});
    openssl(folder, {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj",
                     "/CN=localhost"});
    // The signing step reads san.ext, written above, for its extensions; -CAcreateserial leaves a
    // serial file in the folder.
    openssl(folder, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                     "-out", "server.pem", "-days", days, "-extfile", "san.ext"});
    // No CA signs this one, so a client trusting only ca.pem refuses it.
    openssl(folder, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "self.key", "-out", "self.pem",
                     "-days", days, "-subj", "/CN=projector", "-addext", "subjectAltName=IP:127.0.0.1"});

    const QDir dir(folder);
    return {dir.filePath(QStringLiteral("ca.pem")), dir.filePath(QStringLiteral("server.pem")),
            dir.filePath(QStringLiteral("server.key")), dir.filePath(QStringLiteral("self.pem")),
            dir.filePath(QStringLiteral("self.key"))};
}

const TestCertificates& TestCertificates::shared()
{
    // The folder is initialized before the certificates that are created in it, each once even
    // under concurrent first calls.
    static QTemporaryDir folder;
    static const TestCertificates certificates = create(folder.path());
    return certificates;
}
