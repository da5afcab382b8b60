/*
 * Tests RegistryIO's DWORD and string reads, writes and value deletes against a
 * ScratchRegistryKey. The scratch key plants and inspects raw values through registry_native, so
 * expectations are stated as stored type and bytes. outcome turns each call's result or exception
 * into one string, so a single EXPECT_EQ checks the value, the exception class and the message
 * together. The RegistryIOTest fixture gives each test a scratch key and an io object, and the
 * table-driven reads make a fresh scratch key per case.
 */
#include "Model/Driver/registry_io.h"
#include "Model/Driver/registry_io_native.h"
#include "Model/Driver/tests/registry_scratch_key.h"
#include "Model/DriverInterface/persistence_exceptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace registry_native;
using namespace std::string_literals;

namespace {

// "= value" for a result, the failure's text form (class and message) for a failure.
std::string outcome(const std::function<std::string()>& operation)
{
    try {
        return "= " + operation();
    } catch (const GeneralException& failure) {
        return failure.toString();
    }
}

std::string printable(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
            out += escaped;
        }
    }
    return out;
}

// Emits the low byte then the high byte of each unit and adds no terminator, so tests spell out
// "\0"s when they want one; for example u"1" gives {0x31, 0}.
std::vector<std::uint8_t> utf16le(const std::u16string& text)
{
    std::vector<std::uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

class RegistryIOTest : public ::testing::Test {
protected:
    // Gives "= " plus the value in decimal, or the failure text.
    std::string readDword(const std::u16string& keyPath, const std::u16string& name = u"V",
                          RegistryRootKey root = kHkeyCurrentUser)
    {
        return outcome([&] { return std::to_string(io.readRegistryDword(keyPath, name, root)); });
    }
    std::string readText(const std::u16string& keyPath, const std::u16string& name = u"V")
    {
        return outcome([&] { return printable(io.readRegistryRegSz(keyPath, name, kHkeyCurrentUser)); });
    }

    // Members are built in declaration order, so the scratch key exists before io is made and
    // outlives it.
    ScratchRegistryKey scratch;
    RegistryIO io{Logger("RegistryIOTest")};
};

enum class Read { dword, text };

struct ReadCase {
    const char* label;
    std::function<void(ScratchRegistryKey&)> setup;
    Read read;
    std::string expected;
};

// Stores V at the scratch key with exactly the given type and bytes, bypassing RegistryIO.
void plantV(ScratchRegistryKey& s, std::uint32_t type, std::vector<std::uint8_t> data)
{
    s.plant(s.path(), u"V", type, data);
}

TEST_F(RegistryIOTest, ReadsEveryKindOfStoredValue)
{
    // A DWORD read accepts only REG_DWORD of exactly 4 bytes, read little-endian (78 56 34 12
    // gives 0x12345678 = 305419896). A text read accepts only REG_SZ, stops at the first NUL unit,
    // and takes a missing NUL or no bytes at all.
    const auto none = [](ScratchRegistryKey&) {};
    // The key exists but holds no V, which has to be reported differently from a missing key.
    const auto otherValueOnly = [](ScratchRegistryKey& s) { s.plant(s.path(), u"Other", kRegDword, {1, 0, 0, 0}); };
    const auto denied = [](ScratchRegistryKey& s) { s.deny(s.path()); };
    // clang-format off
    const std::vector<ReadCase> cases = {
        {"missing key", none, Read::dword, "PathNotFound: Registry key not found."},
        {"missing key", none, Read::text, "PathNotFound: Registry key not found."},
        {"missing value", otherValueOnly, Read::dword, "KeyNotFound: Registry value not found."},
        {"missing value", otherValueOnly, Read::text, "KeyNotFound: Registry value not found."},
        {"denied key", denied, Read::dword, "AccessDenied: Failed to open registry key."},
        {"denied key", denied, Read::text, "AccessDenied: Failed to open registry key."},
        {"REG_SZ as DWORD", [](auto& s) { plantV(s, kRegSz, utf16le(u"1\0"s)); }, Read::dword,
         "Exception: Failed to read registry value or Other class"},
        {"REG_BINARY of 4 bytes as DWORD", [](auto& s) { plantV(s, kRegBinary, {1, 0, 0, 0}); }, Read::dword,
         "Exception: Failed to read registry value or Other class"},
        {"REG_DWORD of 2 bytes", [](auto& s) { plantV(s, kRegDword, {1, 0}); }, Read::dword,
         "Exception: Failed to read registry value or Other class"},
        {"REG_DWORD of 8 bytes", [](auto& s) { plantV(s, kRegDword, {1, 0, 0, 0, 0, 0, 0, 0}); }, Read::dword,
         "Exception: Failed to read registry value or Other class"},
        {"REG_DWORD 0xFFFFFFFF", [](auto& s) { plantV(s, kRegDword, {0xFF, 0xFF, 0xFF, 0xFF}); }, Read::dword,
         "= 4294967295"},
        {"REG_DWORD little-endian", [](auto& s) { plantV(s, kRegDword, {0x78, 0x56, 0x34, 0x12}); }, Read::dword,
         "= 305419896"},
        {"REG_DWORD as text", [](auto& s) { plantV(s, kRegDword, {1, 0, 0, 0}); }, Read::text,
         "Exception: Failed to read registry value."},
        {"REG_EXPAND_SZ as text", [](auto& s) { plantV(s, kRegExpandSz, utf16le(u"%TEMP%\0"s)); }, Read::text,
         "Exception: Failed to read registry value."},
        {"REG_SZ without NUL", [](auto& s) { plantV(s, kRegSz, utf16le(u"abc")); }, Read::text, "= abc"},
        {"REG_SZ with data after the NUL", [](auto& s) { plantV(s, kRegSz, utf16le(u"ab\0cd\0"s)); }, Read::text,
         "= ab"},
        {"REG_SZ of the NUL alone", [](auto& s) { plantV(s, kRegSz, {0, 0}); }, Read::text, "= "},
        {"REG_SZ of no bytes", [](auto& s) { plantV(s, kRegSz, {}); }, Read::text, "= "},
        {"REG_SZ beyond ASCII", [](auto& s) { plantV(s, kRegSz, utf16le(u"Gr\u00FC\u00DFe\0"s)); }, Read::text,
         "= Gr\\u00FC\\u00DFe"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // A fresh scratch key per case, so a value or denied key planted in an earlier case cannot
        // affect the next.
        ScratchRegistryKey fresh;
        c.setup(fresh);
        const std::string actual = c.read == Read::dword ? readDword(fresh.path()) : readText(fresh.path());
        EXPECT_EQ(actual, c.expected) << c.label << (c.read == Read::dword ? " (DWORD read)" : " (text read)");
    }
}

TEST_F(RegistryIOTest, DwordWriteCreatesTheKeyAndStoresTheLow32Bits)
{
    // Two levels below the scratch key, and none of them exists yet.
    const auto key = scratch.below(u"Parent\\Child");
    ASSERT_FALSE(scratch.exists(scratch.path()));

    // 0x123456789 needs more than 32 bits; only the low 32, 0x23456789 = 591751049, are stored as
    // bytes 89 67 45 23, and the missing parent keys are created.
    io.writeRegistryDword(key, u"Wide", 0x1'2345'6789LL, kHkeyCurrentUser);
    EXPECT_TRUE(scratch.exists(scratch.below(u"Parent")));
    EXPECT_EQ(scratch.raw(key, u"Wide"), (ScratchRegistryKey::Raw{kRegDword, {0x89, 0x67, 0x45, 0x23}}));
    EXPECT_EQ(readDword(key, u"Wide"), "= 591751049");

    // -1 truncates to 0xFFFFFFFF, which reads back as 4294967295.
    io.writeRegistryDword(key, u"Wide", -1, kHkeyCurrentUser);
    EXPECT_EQ(readDword(key, u"Wide"), "= 4294967295");
}

TEST_F(RegistryIOTest, TextWriteStoresTheUnitsAndOneNul)
{
    const auto key = scratch.path();
    // Even empty text is stored with its terminating NUL, as two zero bytes.
    io.writeRegistryRegSz(key, u"Empty", u"", kHkeyCurrentUser);
    EXPECT_EQ(scratch.raw(key, u"Empty"), (ScratchRegistryKey::Raw{kRegSz, {0, 0}}));
    EXPECT_EQ(readText(key, u"Empty"), "= ");

    const std::u16string folder = u"C:\\Users\\J\u00F6rg\\Zelvo Tavlo";
    io.writeRegistryRegSz(key, u"Folder", folder, kHkeyCurrentUser);
    // The expected bytes are each unit in little-endian order followed by a single 0, 0
    // terminator.
    auto expected = utf16le(folder);
    expected.insert(expected.end(), {0, 0});
    EXPECT_EQ(scratch.raw(key, u"Folder"), (ScratchRegistryKey::Raw{kRegSz, expected}));
    // Compared without printable, so the non-ASCII units must come back exactly.
    EXPECT_EQ(io.readRegistryRegSz(key, u"Folder", kHkeyCurrentUser), folder);

    // A rewrite replaces the value, also with another type.
    io.writeRegistryDword(key, u"Folder", 7, kHkeyCurrentUser);
    EXPECT_EQ(readDword(key, u"Folder"), "= 7");
}

TEST_F(RegistryIOTest, DeleteRemovesOnlyTheValue)
{
    const auto key = scratch.path();
    scratch.plant(key, u"Gone", kRegDword, {1, 0, 0, 0});
    scratch.plant(key, u"Kept", kRegDword, {2, 0, 0, 0});

    // Despite its name, deleteRegistryKey removes the one value named by its second argument and
    // leaves the key.
    io.deleteRegistryKey(key, u"Gone", kHkeyCurrentUser);
    EXPECT_EQ(readDword(key, u"Gone"), "KeyNotFound: Registry value not found.");
    EXPECT_EQ(readDword(key, u"Kept"), "= 2");

    // Deleting a value that is already gone fails with the generic class and an error code in the
    // message, not with KeyNotFound.
    EXPECT_EQ(outcome([&] {
                  io.deleteRegistryKey(key, u"Gone", kHkeyCurrentUser);
                  return std::string();
              }),
              "Exception: Delete registry key failed. Error code: 2");
    // Under a missing key the delete fails while opening the key, again with the generic class
    // rather than PathNotFound.
    EXPECT_EQ(outcome([&] {
                  io.deleteRegistryKey(scratch.below(u"Missing"), u"Gone", kHkeyCurrentUser);
                  return std::string();
              }),
              "Exception: Failed to open registry key.");
    EXPECT_TRUE(scratch.exists(key));
}

TEST_F(RegistryIOTest, DeniedKeyRefusesWritesAndDeletes)
{
    const auto key = scratch.below(u"Locked");
    scratch.deny(key);
    const auto run = [](const std::function<void()>& operation) {
        return outcome([&] {
            operation();
            return std::string();
        });
    };

    EXPECT_EQ(run([&] { io.writeRegistryDword(key, u"V", 1, kHkeyCurrentUser); }),
              "AccessDenied: Failed to open registry key.");
    EXPECT_EQ(run([&] { io.writeRegistryRegSz(key, u"V", u"x", kHkeyCurrentUser); }),
              "AccessDenied: Failed to open registry key.");
    // A delete on a denied key reports the generic class, while both writes report AccessDenied.
    EXPECT_EQ(run([&] { io.deleteRegistryKey(key, u"V", kHkeyCurrentUser); }),
              "Exception: Failed to open registry key.");
}

TEST_F(RegistryIOTest, NamesIgnoreAsciiCase)
{
    io.writeRegistryDword(scratch.path(), u"ResidentApp", 1, kHkeyCurrentUser);
    std::u16string upper = scratch.path();
    for (auto& c : upper)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    // The key path and the value name both match regardless of ASCII case.
    EXPECT_EQ(readDword(upper, u"RESIDENTAPP"), "= 1");
}

TEST_F(RegistryIOTest, LocalMachineRootIsReachable)
{
    // A missing key under the machine root is reported as PathNotFound, which shows that the root
    // itself could be opened.
    EXPECT_EQ(readDword(u"SOFTWARE\\ZeltTest\\NoSuchKey", u"V", kHkeyLocalMachine),
              "PathNotFound: Registry key not found.");
}

} // namespace
