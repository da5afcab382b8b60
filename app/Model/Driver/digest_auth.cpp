#include "Model/Driver/digest_auth.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

bool isSha256(DigestAlgorithm a) { return a == DigestAlgorithm::sha256 || a == DigestAlgorithm::sha256Sess; }
bool isSess(DigestAlgorithm a) { return a == DigestAlgorithm::md5Sess || a == DigestAlgorithm::sha256Sess; }

QByteArray algorithmName(DigestAlgorithm a)
{
    switch (a) {
    case DigestAlgorithm::md5: return "MD5";
    case DigestAlgorithm::md5Sess: return "MD5-sess";
    case DigestAlgorithm::sha256: return "SHA-256";
    case DigestAlgorithm::sha256Sess: return "SHA-256-sess";
    }
    return {};
}

std::optional<DigestAlgorithm> algorithmFromName(const QByteArray& name)
{
    const QByteArray n = name.toUpper();
    if (n.isEmpty() || n == "MD5")
        return DigestAlgorithm::md5;
    if (n == "MD5-SESS")
        return DigestAlgorithm::md5Sess;
    if (n == "SHA-256")
        return DigestAlgorithm::sha256;
    if (n == "SHA-256-SESS")
        return DigestAlgorithm::sha256Sess;
    return std::nullopt;
}

int strength(DigestAlgorithm a) { return isSha256(a) ? 2 : 1; }

QByteArray hashHex(DigestAlgorithm a, const QByteArray& data)
{
    return QCryptographicHash::hash(data, isSha256(a) ? QCryptographicHash::Sha256 : QCryptographicHash::Md5).toHex();
}

// One challenge "Digest k=v, k="quoted", ..." into its parameters; nothing when not Digest.
std::optional<QList<QPair<QByteArray, QByteArray>>> parseParams(const QByteArray& header)
{
    const QByteArray trimmed = header.trimmed();
    if (!trimmed.toLower().startsWith("digest ") )
        return std::nullopt;
    QList<QPair<QByteArray, QByteArray>> params;
    qsizetype i = 7;
    const qsizetype n = trimmed.size();
    while (i < n) {
        while (i < n && (trimmed[i] == ' ' || trimmed[i] == ',' || trimmed[i] == '\t'))
            ++i;
        const qsizetype eq = trimmed.indexOf('=', i);
        if (eq < 0)
            break;
        const QByteArray key = trimmed.mid(i, eq - i).trimmed().toLower();
        i = eq + 1;
        QByteArray value;
        if (i < n && trimmed[i] == '"') {
            ++i;
            while (i < n && trimmed[i] != '"') {
                if (trimmed[i] == '\\' && i + 1 < n)
                    ++i;
                value += trimmed[i++];
            }
            ++i;
        } else {
            while (i < n && trimmed[i] != ',')
                value += trimmed[i++];
            value = value.trimmed();
        }
        params.append({key, value});
    }
    return params;
}

QByteArray quoted(const QByteArray& value)
{
    QByteArray out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

QByteArray newCnonce()
{
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes.toHex();
}

} // namespace

std::optional<DigestChallenge> parseDigestChallenges(const QList<QByteArray>& headerValues)
{
    std::optional<DigestChallenge> best;
    for (const QByteArray& header : headerValues) {
        const auto params = parseParams(header);
        if (!params)
            continue;
        DigestChallenge challenge;
        bool supported = true;
        bool qopOffered = false;
        for (const auto& [key, value] : *params) {
            if (key == "realm")
                challenge.realm = value;
            else if (key == "nonce")
                challenge.nonce = value;
            else if (key == "opaque")
                challenge.opaque = value;
            else if (key == "userhash")
                challenge.userhash = value.toLower() == "true";
            else if (key == "algorithm") {
                const auto algorithm = algorithmFromName(value);
                supported = algorithm.has_value();
                if (algorithm)
                    challenge.algorithm = *algorithm;
            } else if (key == "qop") {
                qopOffered = true;
                for (const QByteArray& option : value.split(','))
                    challenge.qopAuth = challenge.qopAuth || option.trimmed().toLower() == "auth";
            }
        }
        // A server that offers only qop values we cannot do (auth-int) gets no answer.
        if (!supported || challenge.nonce.isEmpty() || (qopOffered && !challenge.qopAuth))
            continue;
        if (!best || strength(challenge.algorithm) > strength(best->algorithm))
            best = challenge;
    }
    return best;
}

QByteArray digestAuthorization(const DigestChallenge& challenge, const DigestCredentials& credentials,
                               const QByteArray& method, const QByteArray& uri, quint32 nc,
                               const QByteArray& cnonce)
{
    const DigestAlgorithm a = challenge.algorithm;
    QByteArray ha1 = hashHex(a, credentials.user + ':' + challenge.realm + ':' + credentials.password);
    if (isSess(a))
        ha1 = hashHex(a, ha1 + ':' + challenge.nonce + ':' + cnonce);
    const QByteArray ha2 = hashHex(a, method + ':' + uri);
    const QByteArray ncText = QByteArray::number(nc, 16).rightJustified(8, '0');
    const QByteArray response = challenge.qopAuth
        ? hashHex(a, ha1 + ':' + challenge.nonce + ':' + ncText + ':' + cnonce + ":auth:" + ha2)
        : hashHex(a, ha1 + ':' + challenge.nonce + ':' + ha2);
    const QByteArray user = challenge.userhash ? hashHex(a, credentials.user + ':' + challenge.realm) : credentials.user;

    QByteArray header = "Digest username=" + quoted(user) + ", realm=" + quoted(challenge.realm)
        + ", uri=" + quoted(uri) + ", algorithm=" + algorithmName(a) + ", nonce=" + quoted(challenge.nonce);
    if (challenge.qopAuth)
        header += ", nc=" + ncText + ", cnonce=" + quoted(cnonce) + ", qop=auth";
    header += ", response=" + quoted(response);
    if (!challenge.opaque.isEmpty())
        header += ", opaque=" + quoted(challenge.opaque);
    if (challenge.userhash)
        header += ", userhash=true";
    return header;
}

DigestSession::DigestSession(DigestCredentials credentials) : _credentials(std::move(credentials)) {}

void DigestSession::setChallenge(DigestChallenge challenge)
{
    _challenge = std::move(challenge);
    _nc = 0;
    // One client nonce per challenge: the -sess session key is derived from it once.
    _cnonce = newCnonce();
}

QByteArray DigestSession::authorization(const QByteArray& method, const QByteArray& uri)
{
    if (!_challenge)
        return {};
    return digestAuthorization(*_challenge, _credentials, method, uri, ++_nc, _cnonce);
}
