/*
 * Checks HTTP Digest answers on the server side. challenge issues a random nonce and records it
 * with a count of 0. accepts parses the Authorization header, requires a known nonce, matching
 * fields and a strictly rising nonce count, recomputes the response hash and only then stores the
 * new count. A nonce is only accepted if challenge issued it on this same instance.
 */
#include "projector_digest_check.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// Splits the header into lower-cased keys and values, with quoted values unescaped. mid(7) skips
// the "Digest " prefix. A repeated key keeps its last value.
QMap<QByteArray, QByteArray> params(const QByteArray& authorization)
{
    QMap<QByteArray, QByteArray> out;
    static const QRegularExpression re(QStringLiteral(R"re((\w+)=(?:"((?:[^"\\]|\\.)*)"|([^,\s]*)))re"));
    const QString text = QString::fromLatin1(authorization.mid(7));
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        QString value = m.captured(2).isNull() ? m.captured(3) : m.captured(2);
        value.replace(QStringLiteral("\\\""), QStringLiteral("\""))
            .replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        out.insert(m.captured(1).toLower().toLatin1(), value.toLatin1());
    }
    return out;
}

} // namespace

ProjectorDigestCheck::ProjectorDigestCheck(QByteArray realm, QByteArray algorithm, QByteArray user, QByteArray password)
    : _realm(std::move(realm)), _algorithm(std::move(algorithm)), _user(std::move(user)), _password(std::move(password))
{
}

QByteArray ProjectorDigestCheck::challenge()
{
    // 24 random bytes are filled as six quint32 words and then base64-encoded into a 32-character
    // nonce.
    QByteArray nonce(24, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(nonce.data()), nonce.size() / 4);
    nonce = nonce.toBase64();
    // The count starts at 0, so the first answer must carry an nc of at least 1.
    _lastCount.insert(nonce, 0);
    return "Digest realm=\"" + _realm + "\", qop=\"auth\", algorithm=" + _algorithm + ", nonce=\"" + nonce +
           "\", opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"";
}

bool ProjectorDigestCheck::accepts(const QByteArray& authorization, const QByteArray& method, const QByteArray& uri)
{
    if (!authorization.startsWith("Digest "))
        return false;
    const auto p = params(authorization);
    const QByteArray nonce = p.value("nonce");
    if (!_lastCount.contains(nonce) || p.value("username") != _user || p.value("realm") != _realm ||
        p.value("uri") != uri || p.value("qop") != "auth" || p.value("algorithm") != _algorithm)
        return false;
    bool ok = false;
    // nc is hexadecimal. For example, "00000010" is 16.
    const quint32 nc = p.value("nc").toUInt(&ok, 16);
    // The count must strictly rise, so a replayed answer with the same nc is refused.
    if (!ok || nc <= _lastCount.value(nonce))
        return false;

    // Any name not starting with "SHA-256" is hashed with MD5.
    const auto algorithm = _algorithm.startsWith("SHA-256") ? QCryptographicHash::Sha256 : QCryptographicHash::Md5;
    const auto h = [algorithm](const QByteArray& data) { return QCryptographicHash::hash(data, algorithm).toHex(); };
    QByteArray ha1 = h(_user + ':' + _realm + ':' + _password);
    if (_algorithm.endsWith("-sess"))
        ha1 = h(ha1 + ':' + nonce + ':' + p.value("cnonce"));
    const QByteArray expected =
        h(ha1 + ':' + nonce + ':' + p.value("nc") + ':' + p.value("cnonce") + ":auth:" + h(method + ':' + uri));
    if (expected != p.value("response"))
        return false;
    // Stored only after the hash matches, so a wrong answer does not use up a count.
    _lastCount[nonce] = nc;
    return true;
}
