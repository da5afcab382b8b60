/*
 * Tests ZipArchive decoding: entry order, names, sizes and file or directory kind, whole and
 * prefix reads, and rejection of empty, foreign or truncated input. A CRC mismatch must surface
 * only on a whole read, with the entry's name in the message. The size and entry-count limits are
 * also checked, including a Twx2Budget carried over from earlier files. withRecordedSize rewrites
 * the sizes the central directory claims, so a small archive can claim to be huge.
 */
#include "twx2/zip_archive.h"

#include "test_twx2_files.h"
#include "twx2/twx2_limits.h"
#include "twx_conv/exceptions.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Overwrites the uncompressed size recorded in every central directory header.
QByteArray withRecordedSize(QByteArray zip, quint32 size)
{
    // The central directory file header signature; the uncompressed size sits 24 bytes past its
    // start, after version, flags, method, time, date, CRC and compressed size.
    const QByteArray signature("PK\x01\x02", 4);
    // Each search resumes past the signature just found, so every header is patched once.
    for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 4)) {
        // Little-endian: 300 MiB, 314572800 or 0x12C00000, is written as the bytes 00 00 C0 12.
        for (int i = 0; i < 4; ++i)
            zip[at + 24 + i] = static_cast<char>((size >> (8 * i)) & 0xff);
    }
    return zip;
}

TEST(ZipArchiveTest, ReadsEntriesInOrderWithSizesAndKinds)
{
    // A name ending in "/" with no content is expected back as a directory entry, with entries
    // kept in archive order rather than sorted.
    const auto archive = ZipArchive::decode(testfiles::makeZip({{"b.txt", "hello"}, {"dir/", {}}, {"a.txt", ""}}));
    const auto& entries = archive.entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "b.txt");
    EXPECT_EQ(entries[0].size, 5u);
    EXPECT_EQ(archive.read(0), "hello");
    EXPECT_FALSE(entries[1].isFile);
    EXPECT_TRUE(entries[2].isFile);
    EXPECT_TRUE(archive.read(2).isEmpty());
    // readStart returns at most the requested count, and all of a shorter entry, as asking 9 of
    // "hello" shows.
    EXPECT_EQ(archive.readStart(0, 2), "he");
    EXPECT_EQ(archive.readStart(0, 9), "hello");
    // A directory reads as empty rather than throwing.
    EXPECT_TRUE(archive.read(1).isEmpty());
}

TEST(ZipArchiveTest, RejectsBrokenArchives)
{
    EXPECT_THROW(ZipArchive::decode(QByteArray()), ZipArchiveError);
    EXPECT_THROW(ZipArchive::decode("not a zip archive at all"), ZipArchiveError);
    QByteArray truncated = testfiles::makeZip({{"a.txt", "hello"}});
    // Cutting the last 10 bytes damages the end of central directory record, so locating the
    // directory must fail.
    truncated.chop(10);
    EXPECT_THROW(ZipArchive::decode(truncated), ZipArchiveError);
}

TEST(ZipArchiveTest, EntryWhoseContentDoesNotMatchItsCrcIsRejectedByName)
{
    // Stored uncompressed, so one byte of the content can be changed in place.
    QByteArray zip = testfiles::makeZip({{"a.png", QByteArray(64, 'a')}}, true);
    // The run must occur exactly once so the byte changed below lies inside the stored content.
    ASSERT_EQ(zip.count(QByteArray(64, 'a')), 1);
    zip[zip.indexOf(QByteArray(64, 'a')) + 10] = 'b';
    const auto archive = ZipArchive::decode(zip);
    // Its start alone is not checked.
    EXPECT_EQ(archive.readStart(0, 4), "aaaa");
    // A whole read verifies the CRC, and the error message must start with the entry name.
    try {
        archive.read(0);
        FAIL() << "no exception";
    } catch (const ZipArchiveError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("a.png: ")) << e.what();
    }
}

TEST(ZipArchiveTest, RejectsArchivesBeyondTheLimits)
{
    const QByteArray big(1024, 'x');
    const QByteArray zip = testfiles::makeZip({{"a.bin", big}, {"b.bin", big}});
    // 2 x 300 MiB claimed: past the total limit before anything is uncompressed.
    try {
        // The message names a.bin, the first entry, and quotes the limit itself.
        ZipArchive::decode(withRecordedSize(zip, 300u * 1024 * 1024));
        ADD_FAILURE() << "no exception";
    } catch (const Twx2Exception& e) {
        EXPECT_STREQ(e.what(), "a.bin: the files of the presentation hold more than 268435456 bytes uncompressed");
    }
    // What earlier files of the presentation used counts.
    Twx2Budget budget;
    // The two entries need 2048 bytes, so leaving 2047 is one short.
    budget.decodedBytes = Twx2Limits::kMaxDecodedBytes - 2'047;
    // A copy is charged so the failed attempt leaves `budget` untouched, as the converter does.
    Twx2Budget attempt = budget;
    EXPECT_THROW(ZipArchive::decode(zip, attempt), Twx2Exception);
    // Exactly 2048 bytes left fits: reaching the limit is allowed, only passing it is refused.
    budget.decodedBytes -= 1;
    EXPECT_EQ(ZipArchive::decode(zip, budget).entries().size(), 2u);
    EXPECT_EQ(budget.decodedBytes, Twx2Limits::kMaxDecodedBytes);

    testfiles::Entries many;
    // The inclusive bound makes kMaxEntries + 1 entries, one past the limit.
    for (uint64_t i = 0; i <= Twx2Limits::kMaxEntries; ++i)
        many.push_back({"f" + std::to_string(i), {}});
    EXPECT_THROW(ZipArchive::decode(testfiles::makeZip(many)), ZipArchiveError);
    // Exactly kMaxEntries entries are accepted.
    many.pop_back();
    EXPECT_EQ(ZipArchive::decode(testfiles::makeZip(many)).entries().size(), Twx2Limits::kMaxEntries);
}

} // namespace
