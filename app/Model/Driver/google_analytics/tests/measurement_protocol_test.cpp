/*
 * Checks the request body encoder against exact expected bytes across escaping cases. Also checks
 * that getClientId returns a stored string id, or makes, stores and returns a new one when the
 * value is missing or of another type, using a fake registry.
 */
#include "Model/Driver/google_analytics/measurement_protocol_driver.h"
#include "Model/Gateway/google_analytics/measurement_protocol_gateway.h"
#include "testing/fake_registry_io.h"

#include <gtest/gtest.h>

namespace {

TEST(RequestBodyTest, EncodesCompactlyInMemberOrderWithStandardEscaping)
{
    struct Case {
        const char* name;
        QString value;
        const char* encoded;
    };
    const std::vector<Case> cases = {
        {"plain", "true", R"("true")"},
        {"quote", R"(say "hi")", R"("say \"hi\"")"},
        {"backslash", R"(C:\Users)", R"("C:\\Users")"},
        {"control", QString::fromUtf8("a\nb\tc\x01"), R"("a\nb\tc\u0001")"},
        {"non-ASCII kept as is", QString::fromUtf8("Zelvo Tavlo ü 日本"),
         "\"Zelvo Tavlo \xc3\xbc \xe6\x97\xa5\xe6\x9c\xac\""},
        {"slash untouched", "a/b", R"("a/b")"},
    };
    for (const Case& c : cases) {
        // Members must come out in exactly the order they were given.
        const QByteArray body =
            encodeRequestBody("cid", "Event", {{"os", "windows"}, {"param1", c.value}, {"param2", "x"}});
        const QByteArray expected =
            QByteArray(R"({"client_id":"cid","events":[{"name":"Event","params":{"os":"windows","param1":)") +
            c.encoded + R"(,"param2":"x"}}]})";
        EXPECT_EQ(body, expected) << c.name;
    }
}

TEST(ClientIdTest, ReadsStoresOrReplaces)
{
    const FakeRegistryIO::Id id{kHkeyCurrentUser, u"SOFTWARE\\MARUN ZELVO CORPORATION\\Projector Apps",
                                u"ClientIdentifier"};
    // A fixed id generator makes the expected new id known in advance.
    const auto uuid = [] { return QStringLiteral("0f8e2a4c-1b3d-4e5f-8a9b-0c1d2e3f4a5b"); };
    const Logger logger("test");

    struct Case {
        const char* name;
        std::optional<FakeRegistryIO::Value> stored;
        QString expected;
        bool written;
    };
    // An empty stored string still counts as present and is returned as is; only a missing value
    // or a non-string value gets a new id.
    const std::vector<Case> cases = {
        {"present", std::u16string(u"abc"), "abc", false},
        {"present but empty", std::u16string(), "", false},
        {"missing", std::nullopt, uuid(), true},
        {"wrong type", FakeRegistryIO::Value(std::uint32_t{7}), uuid(), true},
    };
    for (const Case& c : cases) {
        FakeRegistryIO registry;
        if (c.stored)
            registry.values[id] = *c.stored;
        EXPECT_EQ(getClientId(registry, logger, uuid), c.expected) << c.name;
        // In each written case the new id must be stored as a string under the same key.
        if (c.written) {
            EXPECT_EQ(std::get<std::u16string>(registry.values.at(id)), uuid().toStdU16String()) << c.name;
        }
    }

    FakeRegistryIO readOnly;
    // Every write fails, yet the generated id is still returned.
    readOnly.failWrites = true;
    EXPECT_EQ(getClientId(readOnly, logger, uuid), uuid()) << "a failed write still uses the new id";
}

} // namespace
