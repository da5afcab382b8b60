#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

// Public-key pins of projectors whose certificate does not validate, taken at first contact.
// A pin is the base64 SHA-256 of the certificate's SubjectPublicKeyInfo.
class CertificatePinStoreIF {
public:
    virtual ~CertificatePinStoreIF() = default;

    virtual QCoro::Task<std::optional<QByteArray>> pin(QString host) = 0;
    virtual QCoro::Task<> setPin(QString host, QByteArray pin) = 0;
};
