// The test projector's own Digest check: what it accepts and what it refuses.
#include "projector_digest_check.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Returns the quoted value of name in a challenge, or empty when it is absent.
QByteArray field(const QByteArray& challenge, const char* name)
{
    const QRegularExpression re(QStringLiteral("%1=\"([^\"]*)\"").arg(QLatin1String(name)));
    return re.match(QString::fromLatin1(challenge)).captured(1).toLatin1();
}

// The defaults match the check built with user "u" and password "p", so a plain Answer is correct.
struct Answer {
    QByteArray user = "u";
    QByteArray password = "p";
    QByteArray uri = "/api/app/internal?cmd=CHECKTWX";
    QByteArray nc = "00000001";
};

// Builds a client Authorization header with the same hashing as ProjectorDigestCheck. It uses
// realm "r", method GET and a fixed cnonce.
QByteArray answer(const QByteArray& algorithm, const QByteArray& challenge, const Answer& a)
{
    const auto kind = algorithm.startsWith("SHA") ? QCryptographicHash::Sha256 : QCryptographicHash::Md5;
    const auto h = [kind](const QByteArray& d) { return QCryptographicHash::hash(d, kind).toHex(); };
    const QByteArray nonce = field(challenge, "nonce");
    const QByteArray cnonce = "abc";
    QByteArray ha1 = h(a.user + ":r:" + a.password);
    if (algorithm.endsWith("-sess"))
        ha1 = h(ha1 + ':' + nonce + ':' + cnonce);
    const QByteArray response = h(ha1 + ':' + nonce + ':' + a.nc + ':' + cnonce + ":auth:" + h("GET:" + a.uri));
    return "Digest username=\"" + a.user + "\", realm=\"r\", uri=\"" + a.uri + "\", algorithm=" + algorithm +
           ", nonce=\"" + nonce + "\", nc=" + a.nc + ", cnonce=\"" + cnonce + "\", qop=auth, response=\"" + response +
           "\"";
}

class ProjectorDigestCheckTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ProjectorDigestCheckTest, AcceptsTheRightAnswerOnceAndRefusesWrongOnes)
{
    const QByteArray algorithm = GetParam();
    ProjectorDigestCheck check("r", algorithm, "u", "p");
    const QByteArray challenge = check.challenge();
    const Answer good;
    const QByteArray uri = good.uri;

    // Refused because the recomputed hash differs.
    Answer wrongPassword;
    wrongPassword.password = "x";
    EXPECT_FALSE(check.accepts(answer(algorithm, challenge, wrongPassword), "GET", uri));
    // The header's uri differs from the uri the check is given, so the check refuses it before
    // hashing.
    Answer otherUri;
    otherUri.uri = "/api/app/internal?cmd=DELETETWX";
    EXPECT_FALSE(check.accepts(answer(algorithm, challenge, otherUri), "GET", uri));

    // nc 1 is above the issued count of 0, so the answer is accepted and 1 is stored.
    EXPECT_TRUE(check.accepts(answer(algorithm, challenge, good), "GET", uri));
    // A replayed nonce count is refused; the next one is taken.
    EXPECT_FALSE(check.accepts(answer(algorithm, challenge, good), "GET", uri));
    Answer next;
    next.nc = "00000002";
    EXPECT_TRUE(check.accepts(answer(algorithm, challenge, next), "GET", uri));
}

INSTANTIATE_TEST_SUITE_P(Algorithms, ProjectorDigestCheckTest,
                         ::testing::Values("MD5", "MD5-sess", "SHA-256", "SHA-256-sess"));

// A nonce from a second instance is absent from this one's issued nonces.
TEST(ProjectorDigestCheck, RefusesANonceItNeverIssued)
{
    ProjectorDigestCheck check("r", "SHA-256", "u", "p");
    ProjectorDigestCheck other("r", "SHA-256", "u", "p");
    EXPECT_FALSE(check.accepts(answer("SHA-256", other.challenge(), Answer{}), "GET", Answer{}.uri));
}

} // namespace
