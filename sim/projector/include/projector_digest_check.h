#pragma once

#include <QByteArray>
#include <QMap>
#include <QSet>

// Server side of Digest authentication: issues challenges and checks answers, refusing a
// nonce count that does not go up.
class ProjectorDigestCheck {
public:
    ProjectorDigestCheck(QByteArray realm, QByteArray algorithm, QByteArray user, QByteArray password);

    // A WWW-Authenticate value with a new nonce.
    QByteArray challenge();
    bool accepts(const QByteArray& authorization, const QByteArray& method, const QByteArray& uri);

private:
    QByteArray _realm;
    QByteArray _algorithm;
    QByteArray _user;
    QByteArray _password;
    QMap<QByteArray, quint32> _lastCount; // by nonce issued
};
