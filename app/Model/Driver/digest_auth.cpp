/*
 * Parses WWW-Authenticate field values with a strict grammar reader and picks the strongest Digest
 * challenge this client can answer. It then builds the matching Authorization value. DigestSession
 * holds the credentials and the chosen challenge, counts requests in nc and keeps one client nonce
 * per challenge. Callers call setChallenge after a 401 and authorization for each request.
 */
#include "Model/Driver/digest_auth.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <string_view>

namespace {

bool isSha256(DigestAlgorithm a)
{
    return a == DigestAlgorithm::sha256 || a == DigestAlgorithm::sha256Sess;
}
bool isSess(DigestAlgorithm a)
{
    return a == DigestAlgorithm::md5Sess || a == DigestAlgorithm::sha256Sess;
}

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

// Names are compared in upper case, so "sha-256" matches. An absent algorithm means MD5, and an
// unknown name yields nothing, which drops the whole challenge.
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

// Only the hash counts: MD5 and MD5-sess rank equal, as do SHA-256 and SHA-256-sess.
int strength(DigestAlgorithm a)
{
    return isSha256(a) ? 2 : 1;
}

// toHex yields lower-case hex digits, the form both the nested hashes and the response use.
QByteArray hashHex(DigestAlgorithm a, const QByteArray& data)
{
    return QCryptographicHash::hash(data, isSha256(a) ? QCryptographicHash::Sha256 : QCryptographicHash::Md5).toHex();
}

// RFC 7235 / RFC 9110: a WWW-Authenticate field value is a list of challenges, each an
// auth-scheme followed by a token68 or by auth-params (token BWS "=" BWS token / quoted-string).
struct Challenge {
    QByteArray scheme;
    QList<QPair<QByteArray, QByteArray>> params; // names in lower case
    bool token68 = false;
};

bool isTchar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Covers the characters a token68 may hold before its trailing "=" padding, which schemeArgument
// reads separately.
bool isToken68Char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~+/").find(c) != std::string_view::npos;
}

// Reads one field value left to right with a cursor. A token followed by "=" is another auth-param
// of the last challenge; any other token opens a new challenge. So `Digest realm="a", nonce="b",
// Basic realm="c"` yields Digest with realm and nonce, then Basic with realm.
class ChallengeReader {
public:
    explicit ChallengeReader(QByteArrayView text) : _text(text) {}

    // Every challenge of the field value; nothing when any part breaks the grammar (control
    // characters included), so no value of a damaged field is ever answered.
    std::optional<QList<Challenge>> readAll()
    {
        QList<Challenge> challenges;
        for (;;) {
            skipListSeparators();
            if (atEnd())
                return challenges;
            const qsizetype start = _pos;
            const QByteArray name = token();
            if (name.isEmpty())
                return std::nullopt;
            skipWhitespace();
            // A parameter after a token68, or before any scheme, is refused, since neither has a
            // challenge that can take it.
            if (peek() == '=') {
                // An auth-param of the challenge being read.
                if (challenges.isEmpty() || challenges.back().token68 || !paramValue(name.toLower(), challenges.back()))
                    return std::nullopt;
            } else {
                _pos = start + name.size();
                challenges.append(Challenge{name, {}, false});
                if (!schemeArgument(challenges.back()))
                    return std::nullopt;
            }
        }
    }

private:
    bool atEnd() const { return _pos >= _text.size(); }
    // Returning '\0' at the end lets loops test peek() without a separate bound check, since '\0'
    // matches no blank, comma, quote or "=".
    char peek() const { return atEnd() ? '\0' : _text[_pos]; }
    void skipWhitespace()
    {
        while (peek() == ' ' || peek() == '\t')
            ++_pos;
    }
    // Commas and blanks are skipped together, so empty list elements as in ", ,Digest" are
    // allowed.
    void skipListSeparators()
    {
        while (peek() == ' ' || peek() == '\t' || peek() == ',')
            ++_pos;
    }
    // After a list element only whitespace and then a comma or the end may follow.
    bool elementEnds()
    {
        skipWhitespace();
        return atEnd() || peek() == ',';
    }
    QByteArray token()
    {
        const qsizetype start = _pos;
        while (!atEnd() && isTchar(_text[_pos]))
            ++_pos;
        return _text.sliced(start, _pos - start).toByteArray();
    }
    // Expects the cursor on the opening quote and leaves it just past the closing one. A backslash
    // keeps the next character, so a\"b gives a"b. Control characters other than tab fail whether
    // escaped or not.
    std::optional<QByteArray> quotedString()
    {
        QByteArray value;
        ++_pos; // opening quote
        while (!atEnd()) {
            const auto c = static_cast<unsigned char>(_text[_pos++]);
            if (c == '"')
                return value;
            if (c == '\\') {
                if (atEnd())
                    return std::nullopt;
                const auto escaped = static_cast<unsigned char>(_text[_pos++]);
                if ((escaped < 0x20 && escaped != '\t') || escaped == 0x7F)
                    return std::nullopt;
                value += static_cast<char>(escaped);
            } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
                return std::nullopt;
            } else {
                value += static_cast<char>(c);
            }
        }
        return std::nullopt; // no closing quote
    }
    // At "=" after a parameter name: the value, then the end of the element.
    bool paramValue(const QByteArray& name, Challenge& challenge)
    {
        ++_pos;
        skipWhitespace();
        std::optional<QByteArray> value;
        if (peek() == '"')
            value = quotedString();
        else if (QByteArray t = token(); !t.isEmpty())
            value = std::move(t);
        // A value must be a quoted string or a non-empty token, followed only by blanks and then a
        // comma or the end.
        if (!value || !elementEnds())
            return false;
        // A name given twice would let one challenge mix values; the grammar allows it once.
        for (const auto& param : challenge.params)
            if (param.first == name)
                return false;
        challenge.params.append({name, *value});
        return true;
    }
    // After a scheme: nothing, a token68, or its first auth-param (the caller reads the others).
    bool schemeArgument(Challenge& challenge)
    {
        if (elementEnds())
            return true;
        const qsizetype start = _pos;
        const QByteArray name = token();
        skipWhitespace();
        if (!name.isEmpty() && peek() == '=') {
            const qsizetype equals = _pos;
            ++_pos;
            skipWhitespace();
            if (peek() == '"' || (!atEnd() && isTchar(peek()))) {
                _pos = equals;
                return paramValue(name.toLower(), challenge);
            }
        }
        _pos = start;
        while (!atEnd() && isToken68Char(_text[_pos]))
            ++_pos;
        if (_pos == start)
            return false;
        while (peek() == '=')
            ++_pos;
        challenge.token68 = true;
        return elementEnds();
    }

    QByteArrayView _text;
    qsizetype _pos = 0;
};

// The challenge's Digest parameters, when it is a Digest challenge this client can answer.
std::optional<DigestChallenge> digestChallengeOf(const Challenge& parsed)
{
    if (parsed.scheme.toLower() != "digest" || parsed.token68)
        return std::nullopt;
    DigestChallenge challenge;
    bool qopOffered = false;
    for (const auto& [key, value] : parsed.params) {
        if (key == "realm") {
            challenge.realm = value;
        } else if (key == "nonce") {
            challenge.nonce = value;
        } else if (key == "opaque") {
            challenge.opaque = value;
        } else if (key == "userhash") {
            challenge.userhash = value.toLower() == "true";
        } else if (key == "algorithm") {
            const auto algorithm = algorithmFromName(value);
            if (!algorithm)
                return std::nullopt;
            challenge.algorithm = *algorithm;
        } else if (key == "qop") {
            qopOffered = true;
            for (const QByteArray& option : value.split(','))
                challenge.qopAuth = challenge.qopAuth || option.trimmed().toLower() == "auth";
        }
    }
    // A server that offers only qop values we cannot do (auth-int) gets no answer.
    if (challenge.nonce.isEmpty() || (qopOffered && !challenge.qopAuth))
        return std::nullopt;
    return challenge;
}

// Escapes quote and backslash, so a"b becomes "a\"b" with the outer quotes.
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

// Fills 16 random bytes as four 32-bit words and returns them as 32 hex characters.
QByteArray newCnonce()
{
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes.toHex();
}

} // namespace

// A header value that breaks the grammar is skipped, while the others still count. A later
// challenge replaces the best only when it is strictly stronger, so with MD5 then SHA-256 the
// SHA-256 one wins. Among equals, the first stays.
std::optional<DigestChallenge> parseDigestChallenges(const QList<QByteArray>& headerValues)
{
    std::optional<DigestChallenge> best;
    for (const QByteArray& header : headerValues) {
        const std::optional<QList<Challenge>> challenges = ChallengeReader(header).readAll();
        if (!challenges)
            continue;
        for (const Challenge& parsed : *challenges) {
            const std::optional<DigestChallenge> challenge = digestChallengeOf(parsed);
            if (challenge && (!best || strength(challenge->algorithm) > strength(best->algorithm)))
                best = challenge;
        }
    }
    return best;
}

QByteArray digestAuthorization(const DigestChallenge& challenge, const DigestCredentials& credentials,
                               const QByteArray& method, const QByteArray& uri, quint32 nc, const QByteArray& cnonce)
{
    const DigestAlgorithm a = challenge.algorithm;
    // HA1 hashes user, realm and password; the -sess forms hash it again with the server and
    // client nonces.
    QByteArray ha1 = hashHex(a, credentials.user + ':' + challenge.realm + ':' + credentials.password);
    if (isSess(a))
        ha1 = hashHex(a, ha1 + ':' + challenge.nonce + ':' + cnonce);
    const QByteArray ha2 = hashHex(a, method + ':' + uri);
    // The nonce count goes out as eight lower-case hex digits: 1 as 00000001 and 26 as 0000001a.
    const QByteArray ncText = QByteArray::number(nc, 16).rightJustified(8, '0');
    // With qop=auth the response also hashes the count, the client nonce and "auth"; without qop
    // it is H(HA1:nonce:HA2).
    const QByteArray response =
        challenge.qopAuth ? hashHex(a, ha1 + ':' + challenge.nonce + ':' + ncText + ':' + cnonce + ":auth:" + ha2)
                          : hashHex(a, ha1 + ':' + challenge.nonce + ':' + ha2);
    // With userhash, the username sent is H(user:realm) rather than the name itself.
    const QByteArray user =
        challenge.userhash ? hashHex(a, credentials.user + ':' + challenge.realm) : credentials.user;

    QByteArray header = "Digest username=" + quoted(user) + ", realm=" + quoted(challenge.realm) +
                        ", uri=" + quoted(uri) + ", algorithm=" + algorithmName(a) +
                        ", nonce=" + quoted(challenge.nonce);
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
    // Reset so the first authorization after a new challenge sends count 00000001.
    _nc = 0;
    // One client nonce per challenge: the -sess session key is derived from it once.
    _cnonce = newCnonce();
}

QByteArray DigestSession::authorization(const QByteArray& method, const QByteArray& uri)
{
    // Returns an empty value before any challenge. Each later call raises the count first, so
    // successive requests under one challenge send 1, 2, 3 and so on.
    if (!_challenge)
        return {};
    return digestAuthorization(*_challenge, _credentials, method, uri, ++_nc, _cnonce);
}
