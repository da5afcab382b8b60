#pragma once

#include "Model/DriverInterface/web_api_client_if.h"

#include <QByteArray>
#include <QList>

#include <optional>

// HTTP Digest access authentication (RFC 7616), client side, qop "auth" or none.
enum class DigestAlgorithm { md5, md5Sess, sha256, sha256Sess };

struct DigestChallenge {
    DigestAlgorithm algorithm = DigestAlgorithm::md5;
    QByteArray realm;
    QByteArray nonce;
    QByteArray opaque;
    bool qopAuth = false; // the server offered qop "auth"
    bool userhash = false;
};

// Picks the strongest Digest challenge this client supports among WWW-Authenticate values,
// read by the HTTP grammar: a value may hold several challenges, each answered only with its
// own parameters; a value that breaks the grammar (control characters included) is ignored.
std::optional<DigestChallenge> parseDigestChallenges(const QList<QByteArray>& headerValues);

// The Authorization header value for one request; nc is the nonce count of this request.
QByteArray digestAuthorization(const DigestChallenge& challenge, const DigestCredentials& credentials,
                               const QByteArray& method, const QByteArray& uri, quint32 nc, const QByteArray& cnonce);

// Remembers the last challenge and answers it for every later request, counting the nonce use.
class DigestSession {
public:
    explicit DigestSession(DigestCredentials credentials);

    void setChallenge(DigestChallenge challenge);
    QByteArray authorization(const QByteArray& method, const QByteArray& uri);

private:
    DigestCredentials _credentials;
    std::optional<DigestChallenge> _challenge;
    quint32 _nc = 0;
    QByteArray _cnonce;
};
