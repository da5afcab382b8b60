/*
 * Opens a received ZIP archive held in memory and reads its entries through libzip. decode checks
 * the entry count and charges each entry's recorded uncompressed size to the budget before
 * anything is read, keeping each entry's name, size and whether it is a file. read and readStart
 * later pull one entry, whole or its start, from the archive that the result keeps open over the
 * bytes it holds.
 */
#include "twx2/zip_archive.h"

#include "twx2/twx2_limits.h"

#include <zip.h>

#include <algorithm>
#include <memory>

namespace {

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::string errorText(zip_error_t* error)
{
    std::string text = zip_error_strerror(error);
    // The message is copied into a string before the error is released.
    zip_error_fini(error);
    return text;
}

} // namespace

ZipArchive ZipArchive::decode(const QByteArray& bytes)
{
    // A fresh budget, so only this archive's own sizes are weighed against the limits.
    Twx2Budget budget;
    return decode(bytes, budget);
}

ZipArchive ZipArchive::decode(const QByteArray& bytes, Twx2Budget& budget)
{
    // The reader takes an empty buffer for an empty archive; a received file is never empty.
    if (bytes.isEmpty())
        throw ZipArchiveError("Not a zip archive: no data");
    ZipArchive result;
    result._bytes = bytes;
    zip_error_t error;
    zip_error_init(&error);
    // The buffer is only read while the archive is open, which the result holds with it; the
    // source does not take ownership.
    zip_source_t* source =
        zip_source_buffer_create(result._bytes.constData(), static_cast<zip_uint64_t>(result._bytes.size()), 0, &error);
    if (!source)
        throw ZipArchiveError(errorText(&error));
    zip_t* opened = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!opened) {
        // The source is freed here only because opening failed; once zip_open_from_source
        // succeeds, the archive owns it.
        zip_source_free(source);
        throw ZipArchiveError(errorText(&error));
    }
    // zip_discard closes without writing, as the archive was opened read-only.
    result._archive.reset(opened, [](zip_t* archive) { zip_discard(archive); });
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(opened, 0);
    if (count < 0)
        throw ZipArchiveError(zip_strerror(opened));
    // Checked before the reserve below, so a forged count cannot size the vector.
    if (static_cast<std::uint64_t>(count) > Twx2Limits::kMaxEntries) {
        throw ZipArchiveError("Too many entries in the archive: " + std::to_string(count) + ", at most " +
                              std::to_string(Twx2Limits::kMaxEntries));
    }

    result._entries.reserve(static_cast<size_t>(count));
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(opened, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
            throw ZipArchiveError(zip_strerror(opened));
        if (!(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE))
            throw ZipArchiveError("Entry without name or size at index " + std::to_string(index));
        // The total of the recorded sizes is weighed against kMaxDecodedBytes before any entry is
        // read.
        Twx2Budget::charge(budget.decodedBytes, stat.size, Twx2Limits::kMaxDecodedBytes, stat.name,
                           "bytes uncompressed");
        ZipEntry& entry = result._entries.emplace_back();
        entry.name = stat.name;
        entry.size = stat.size;
        // A name ending in '/' marks a directory, which readUpTo answers with no bytes.
        entry.isFile = !entry.name.ends_with('/');
    }
    return result;
}

QByteArray ZipArchive::read(std::size_t index) const
{
    return readUpTo(index, _entries.at(index).size, true);
}

QByteArray ZipArchive::readStart(std::size_t index, std::size_t maxBytes) const
{
    return readUpTo(index, maxBytes, false);
}

QByteArray ZipArchive::readUpTo(std::size_t index, std::uint64_t maxBytes, bool whole) const
{
    const ZipEntry& entry = _entries.at(index);
    if (!entry.isFile)
        return {};
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(_archive.get(), index, 0));
    if (!file)
        throw ZipArchiveError(entry.name + ": " + zip_strerror(_archive.get()));
    // Example: readStart asking for 100 bytes of an entry of 40 reads 40.
    const std::uint64_t wanted = std::min(entry.size, maxBytes);
    QByteArray content(static_cast<qsizetype>(wanted), Qt::Uninitialized);
    // The reader checks the CRC once it reaches the end, so one read past the recorded size
    // (which must give nothing) is made as well.
    zip_uint64_t done = 0;
    for (;;) {
        // Only a start read stops at its bytes, leaving the CRC unchecked.
        if (done >= wanted && !whole)
            break;
        char probe = 0;
        // Past the wanted bytes, one byte is asked for into probe: no byte ends the loop, and any
        // byte makes the entry longer than recorded.
        char* target = done < wanted ? content.data() + done : &probe;
        const zip_uint64_t asked = done < wanted ? wanted - done : 1;
        const zip_int64_t got = zip_fread(file.get(), target, asked);
        if (got < 0)
            throw ZipArchiveError(entry.name + ": " + zip_file_strerror(file.get()));
        if (got == 0)
            break;
        done += static_cast<zip_uint64_t>(got);
        if (done > wanted)
            throw ZipArchiveError(entry.name + ": entry longer than recorded");
    }
    if (done < wanted)
        throw ZipArchiveError(entry.name + ": entry shorter than recorded");
    return content;
}
