#pragma once

#include <QString>

// A certificate authority and a server certificate for 127.0.0.1 / localhost, made with
// the openssl command in the given folder. Also a self-signed one for peers nobody vouches for.
struct TestCertificates {
    QString caCertificate;
    QString serverCertificate;
    QString serverKey;
    QString selfSignedCertificate;
    QString selfSignedKey;

    static TestCertificates create(const QString& folder);
    // Made once per test process, in a temporary folder removed at exit.
    static const TestCertificates& shared();
};
