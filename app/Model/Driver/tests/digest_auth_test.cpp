/*
 * Tests the Digest helpers. parseDigestChallenges reads WWW-Authenticate lines and picks one
 * challenge, digestAuthorization builds the Authorization header from it, and DigestSession counts
 * how often a nonce is used. The cases cover the RFC worked example in MD5 and SHA-256, the choice
 * among several challenges, the header grammar with its quoting and control characters, and the
 * count across a change of challenge.
 */
#include "Model/Driver/digest_auth.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Takes one parameter's value from a header by regex: a quoted value runs to the next quote, any
// other value to the next comma, and outer quotes are cut off. Example: nc=00000001 gives
// 00000001; a parameter that is missing gives an empty result. A quoted value with an escaped
// quote is cut at that quote, so it is used only on simple values.
QByteArray param(const QByteArray& header, const char* name)
{
    const QRegularExpression re(QStringLiteral("%1=(\"[^\"]*\"|[^,]*)").arg(QLatin1String(name)));
    QString value = re.match(QString::fromLatin1(header)).captured(1);
    if (value.startsWith('"'))
        value = value.mid(1, value.size() - 2);
    return value.toLatin1();
}

// The example challenge without its algorithm, which each case appends. It offers both auth and
// auth-int.
const QByteArray kRfcChallengeParams = "realm=\"http-auth@example.org\", qop=\"auth, auth-int\", "
                                       "nonce=\"7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v\", "
                                       "opaque=\"FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS\"";

// The worked example of RFC 7616, section 3.9.1.
TEST(DigestAuth, AnswersTheRfcExampleInBothAlgorithms)
{
    const struct {
        const char* algorithm;
        const char* response;
    } cases[] = {
        {"MD5", "8ca523f5e9506fed4657c9700eebdbec"},
        {"SHA-256", "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1"},
    };
    // SCOPED_TRACE names the algorithm in any failure inside the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.algorithm);
        const auto challenge =
            parseDigestChallenges({"Digest " + kRfcChallengeParams + ", algorithm=" + QByteArray(c.algorithm)});
        ASSERT_TRUE(challenge.has_value());
        // Username, password, method, URI, a nonce count of 1 and a fixed client nonce make the
        // response predictable.
        const QByteArray header =
            digestAuthorization(*challenge, {"Mufasa", "Circle of Life"}, "GET", "/dir/index.html", 1,
                                "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ");
        EXPECT_EQ(param(header, "response"), c.response);
        // The count is written as eight hex digits: 1 becomes 00000001.
        EXPECT_EQ(param(header, "nc"), "00000001");
        // Of "auth, auth-int", only auth is answered.
        EXPECT_EQ(param(header, "qop"), "auth");
        EXPECT_EQ(param(header, "algorithm"), c.algorithm);
        EXPECT_EQ(param(header, "opaque"), "FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS");
    }
}

// The strongest choice wins: SHA-256-sess beats MD5. A Digest line without an algorithm counts as
// MD5, and algorithm names match in any case, as md5-SESS does.
TEST(DigestAuth, PicksTheStrongestSupportedChallenge)
{
    const struct {
        QList<QByteArray> headers;
        std::optional<DigestAlgorithm> expected;
    } cases[] = {
        {{"Digest realm=\"r\", nonce=\"n1\", qop=\"auth\", algorithm=MD5",
          "Digest realm=\"r\", nonce=\"n2\", qop=\"auth\", algorithm=SHA-256-sess"},
         DigestAlgorithm::sha256Sess},
        {{"Basic realm=\"r\"", "Digest realm=\"r\", nonce=\"n\", qop=\"auth\""}, DigestAlgorithm::md5},
        {{"Digest realm=\"r\", nonce=\"n\", qop=\"auth\", algorithm=md5-SESS"}, DigestAlgorithm::md5Sess},
        // Only auth-int offered, an unknown algorithm, no nonce, not Digest: nothing to answer.
        {{"Digest realm=\"r\", nonce=\"n\", qop=\"auth-int\""}, std::nullopt},
        {{"Digest realm=\"r\", nonce=\"n\", algorithm=SHA-512-256"}, std::nullopt},
        {{"Digest realm=\"r\", qop=\"auth\""}, std::nullopt},
        {{"Basic realm=\"r\""}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headers.join(" | ").toStdString());
        const auto challenge = parseDigestChallenges(c.headers);
        // ASSERT ends this case on a mismatch, so *c.expected below is read only when a value was
        // expected.
        ASSERT_EQ(challenge.has_value(), c.expected.has_value());
        if (challenge) {
            EXPECT_EQ(challenge->algorithm, *c.expected);
        }
    }
}

// realm defaults to "r". In the two-digest case the SHA-256 challenge beats the MD5 one, so nonce
// n2 and realm r, not a, must both come from that same challenge.
TEST(DigestAuth, ReadsChallengesByTheHttpGrammar)
{
    struct Case {
        const char* name;
        QByteArray header;
        std::optional<QByteArray> nonce; // of the challenge picked; none: nothing to answer
        QByteArray realm = "r";
    };
    // A parameter given twice, a raw control character, CR, LF or DEL, an unclosed quote, an empty
    // value, a parameter before any scheme, and a token68 after Digest each make the challenge
    // unanswerable. The Negotiate token68, whose "=" signs look like parameters, is skipped.
    const std::vector<Case> cases = {
        {"basic first on the line", R"(Basic realm="x", Digest realm="r", nonce="n", qop="auth")", "n"},
        {"token68 scheme first", R"(Negotiate abc/+==, Digest realm="r", nonce="n")", "n"},
        {"two digests, each with its own values",
         R"(Digest realm="a", nonce="n1", algorithm=MD5, Digest realm="r", nonce="n2", algorithm=SHA-256)", "n2"},
        {"unquoted values and blanks around =", "Digest realm = r ,nonce=n,qop=auth", "n"},
        {"empty list elements", R"(, Digest realm="r",, nonce="n", )", "n"},
        {"scheme in other case", R"(dIGEST realm="r", nonce="n")", "n"},
        {"parameter given twice", R"(Digest realm="r", nonce="n", nonce="m")", std::nullopt},
        {"CR in a quoted value", "Digest realm=\"a\rb\", nonce=\"n\"", std::nullopt},
        {"LF in a quoted value", "Digest realm=\"r\", nonce=\"n\nInjected: 1\"", std::nullopt},
        {"control character escaped", "Digest realm=\"r\", nonce=\"n\", opaque=\"\\\x01\"", std::nullopt},
        {"DEL in a value", "Digest realm=\"r\", nonce=\"n\x7f\"", std::nullopt},
        {"control character outside quotes", "Digest realm=r\x02, nonce=n", std::nullopt},
        {"unclosed quote", R"(Digest realm="r", nonce="n)", std::nullopt},
        {"parameter without a value", R"(Digest realm=, nonce="n")", std::nullopt},
        {"parameter before any scheme", R"(realm="r", Digest nonce="n")", std::nullopt},
        {"digest with a token68", "Digest abc==", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto challenge = parseDigestChallenges({c.header});
        ASSERT_EQ(challenge.has_value(), c.nonce.has_value()) << c.name;
        if (challenge) {
            EXPECT_EQ(challenge->nonce, *c.nonce) << c.name;
            EXPECT_EQ(challenge->realm, c.realm) << c.name;
        }
    }
    // A damaged line does not spoil a sound one beside it.
    const auto challenge =
        parseDigestChallenges({"Digest realm=\"x\x01\", nonce=\"bad\"", R"(Digest realm="r", nonce="n")"});
    ASSERT_TRUE(challenge.has_value());
    EXPECT_EQ(challenge->nonce, "n");
}

// Inside quotes a comma does not end the value, and \" stands for a quote. The parsed realm is a,
// "b", and the header escapes it back.
TEST(DigestAuth, QuotedValuesKeepCommasAndEscapes)
{
    const auto challenge =
        parseDigestChallenges({R"(Digest realm="a, \"b\"", nonce="x=y", qop="auth", algorithm=SHA-256)"});
    ASSERT_TRUE(challenge.has_value());
    EXPECT_EQ(challenge->realm, "a, \"b\"");
    EXPECT_EQ(challenge->nonce, "x=y");
    const QByteArray header = digestAuthorization(*challenge, {"u", "p"}, "GET", "/", 1, "c");
    EXPECT_TRUE(header.contains(R"(realm="a, \"b\"")")) << header.constData();
}

// Before any challenge the session gives no header. Each header under one nonce raises nc by one,
// and a new challenge starts again at 1 with the new nonce.
TEST(DigestAuth, SessionCountsNonceUsesAndRestartsAtANewChallenge)
{
    DigestSession session({"u", "p"});
    EXPECT_TRUE(session.authorization("GET", "/").isEmpty());
    session.setChallenge(*parseDigestChallenges({"Digest realm=\"r\", nonce=\"n1\", qop=\"auth\""}));
    EXPECT_EQ(param(session.authorization("GET", "/a"), "nc"), "00000001");
    const QByteArray second = session.authorization("GET", "/b");
    EXPECT_EQ(param(second, "nc"), "00000002");
    EXPECT_EQ(param(second, "uri"), "/b");
    session.setChallenge(*parseDigestChallenges({"Digest realm=\"r\", nonce=\"n2\", qop=\"auth\""}));
    const QByteArray fresh = session.authorization("GET", "/a");
    EXPECT_EQ(param(fresh, "nc"), "00000001");
    EXPECT_EQ(param(fresh, "nonce"), "n2");
}

} // namespace
