/*
 * Checks ZipWriter's archives with two readers. The converter's ZipArchive checks each entry's
 * CRC. libzip, opened with its consistency check, reports each entry's method and sizes. The tests
 * cover order, content, the choice of compression, packing on several threads, producer failures,
 * reuse after finish, and the 16-bit limits of the format.
 */
#include "presentation/zip_writer.h"

#include "twx2/zip_archive.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <atomic>
#include <vector>

namespace {

// One central-directory record as libzip reports it: the stored method, the uncompressed size and
// the packed size.
struct Written {
    std::string name;
    zip_uint16_t method;
    zip_uint64_t size;
    zip_uint64_t packedSize;
};

// What libzip reads from the archive's directory.
std::vector<Written> directoryOf(const QByteArray& bytes)
{
    std::vector<Written> entries;
    zip_error_t error;
    zip_error_init(&error);
    // A freep of 0 keeps libzip from freeing the buffer, so bytes must outlive the archive.
    // ZIP_CHECKCONS makes libzip compare the local headers with the central directory.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), bytes.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        ADD_FAILURE() << zip_error_strerror(&error);
        // The open failed and so never took ownership of the source, which is why it is freed
        // here.
        zip_source_free(source);
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, i, 0, &stat);
        entries.push_back({stat.name, stat.comp_method, stat.size, stat.comp_size});
    }
    // zip_discard closes a read-only archive without writing anything.
    zip_discard(archive);
    return entries;
}

TEST(ZipWriterTest, EntriesReadBackInOrderWithTheirContents)
{
    const QByteArray xml =
        QByteArray("<?xml version=\"1.0\"?>").append(QByteArray("<a:pt x=\"1\" y=\"2\" />").repeated(500));
    QByteArray picture(4096, Qt::Uninitialized);
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<char>((i * 7919) % 251);

    ZipWriter writer;
    writer.addDirectory("ppt");
    writer.addFile("ppt/slide1.xml", xml, true);
    writer.addFile("ppt/media/image-1.png", picture, false);
    // An empty file asked for compression still ends up stored, because takeContent turns compress
    // off when there is no data.
    writer.addFile("empty.xml", {}, true);
    // A non-ASCII name exercises the UTF-8 name flag; it must read back as the same UTF-8 bytes.
    writer.addFile(QString::fromUtf8("ppt/n\xC3\xA4me.xml"), "x", true);
    const QByteArray zip = writer.finish();

    // The converter's reader checks every entry's CRC.
    const auto archive = ZipArchive::decode(zip);
    const auto& entries = archive.entries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].name, "ppt/");
    EXPECT_FALSE(entries[0].isFile);
    EXPECT_EQ(archive.read(1), xml);
    EXPECT_EQ(archive.read(2), picture);
    EXPECT_TRUE(archive.read(3).isEmpty());
    EXPECT_EQ(entries[4].name, "ppt/n\xC3\xA4me.xml");
    EXPECT_EQ(archive.read(4), "x");

    const auto directory = directoryOf(zip);
    ASSERT_EQ(directory.size(), 5u);
    // The XML is deflated; the picture stays stored, and so does a part that deflate would not shrink.
    EXPECT_EQ(directory[1].method, ZIP_CM_DEFLATE);
    // The XML is 500 copies of one element, so deflate should shrink it more than tenfold.
    EXPECT_LT(directory[1].packedSize * 10, directory[1].size);
    EXPECT_EQ(directory[2].method, ZIP_CM_STORE);
    // The one-byte "x" asked for compression stays stored, because its deflated form was not
    // smaller.
    EXPECT_EQ(directory[4].method, ZIP_CM_STORE);
}

// Enough parts that several threads pack them: each still lands in its place, whole, also the
// parts made on those threads (each made once).
TEST(ZipWriterTest, ManyLargePartsReadBackInOrder)
{
    std::vector<QByteArray> parts;
    std::atomic<int> made = 0;
    ZipWriter writer;
    for (int i = 0; i < 40; ++i) {
        // Each part is over 280,000 bytes (7 × 40,000), so the 40 parts far exceed the 1 MiB share
        // per packing thread.
        parts.push_back(QByteArray("<slide n=\"" + QByteArray::number(i) + "\">")
                            .append(QByteArray("<a:pt/>").repeated(40'000 + i)));
        const QString name = "ppt/slides/slide" + QString::number(i) + ".xml";
        // Odd indexes are given at once and even ones through a producer, which gives 20
        // producers. Parts whose index is divisible by 3 are not compressed.
        if (i % 2)
            writer.addFile(name, parts.back(), i % 3 != 0);
        else
            writer.addFileMadeLater(
                name,
                [&made, part = parts.back()] {
                    ++made;
                    return part;
                },
                i % 3 != 0);
    }
    // Producers run only inside finish, and each runs exactly once.
    EXPECT_EQ(made, 0);
    const auto archive = ZipArchive::decode(writer.finish());
    EXPECT_EQ(made, 20);
    ASSERT_EQ(archive.entries().size(), parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(archive.entries()[i].name, "ppt/slides/slide" + std::to_string(i) + ".xml");
        EXPECT_EQ(archive.read(i), parts[i]) << i;
    }
}

TEST(ZipWriterTest, FailureToMakeAPartFailsTheArchive)
{
    ZipWriter writer;
    writer.addFile("a.xml", "<a/>", true);
    writer.addFileMadeLater(
        "b.xml", []() -> QByteArray { throw ZipWriteError("no part"); }, true);
    EXPECT_THROW(writer.finish(), ZipWriteError);
}

TEST(ZipWriterTest, FinishLeavesTheWriterEmpty)
{
    ZipWriter writer;
    writer.addFile("a.xml", "<a/>", true);
    EXPECT_EQ(ZipArchive::decode(writer.finish()).entries().size(), 1u);
    writer.addFile("b.xml", "<b/>", true);
    const auto again = ZipArchive::decode(writer.finish());
    ASSERT_EQ(again.entries().size(), 1u);
    EXPECT_EQ(again.entries()[0].name, "b.xml");
}

// Without the 64-bit extension a ZIP file records at most 65,535 entries and names of 65,535 bytes.
TEST(ZipWriterTest, RefusesWhatTheFormatCannotRecord)
{
    ZipWriter writer;
    // A name of 65,536 bytes is one over the limit. The 65,535 directories fill the entry table,
    // the next one is refused, and the writer still writes the 65,535 it holds.
    EXPECT_THROW(writer.addFile(QString(65'536, 'n'), "x", true), ZipWriteError);
    for (int i = 0; i < 65'535; ++i)
        writer.addDirectory(QString::number(i));
    EXPECT_THROW(writer.addDirectory("one more"), ZipWriteError);
    EXPECT_EQ(directoryOf(writer.finish()).size(), 65'535u);
}

} // namespace
