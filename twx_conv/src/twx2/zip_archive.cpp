#include "twx2/zip_archive.h"

#include "twx2/twx2_limits.h"

#include <zip.h>

#include <memory>

namespace {

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::string errorText(zip_error_t* error)
{
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

} // namespace

ZipArchive ZipArchive::decode(const QByteArray& bytes)
{
    Twx2Budget budget;
    return decode(bytes, budget);
}

ZipArchive ZipArchive::decode(const QByteArray& bytes, Twx2Budget& budget)
{
    // The reader takes an empty buffer for an empty archive; a received file is never empty.
    if (bytes.isEmpty())
        throw ZipArchiveError("Not a zip archive: no data");
    zip_error_t error;
    zip_error_init(&error);
    // The buffer is only read while the archive is open; the source does not take ownership.
    zip_source_t* source =
        zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    if (!source)
        throw ZipArchiveError(errorText(&error));
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        zip_source_free(source);
        throw ZipArchiveError(errorText(&error));
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0)
        throw ZipArchiveError(zip_strerror(archive.get()));
    if (static_cast<std::uint64_t>(count) > Twx2Limits::kMaxEntries) {
        throw ZipArchiveError("Too many entries in the archive: " + std::to_string(count) + ", at most " +
                              std::to_string(Twx2Limits::kMaxEntries));
    }

    ZipArchive result;
    result._entries.reserve(static_cast<size_t>(count));
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0)
            throw ZipArchiveError(zip_strerror(archive.get()));
        if (!(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE))
            throw ZipArchiveError("Entry without name or size at index " + std::to_string(index));
        Twx2Budget::charge(budget.decodedBytes, stat.size, Twx2Limits::kMaxDecodedBytes, stat.name,
                           "bytes uncompressed");
        ZipEntry& entry = result._entries.emplace_back();
        entry.name = stat.name;
        entry.size = stat.size;
        entry.isFile = !entry.name.ends_with('/');
    }

    // Contents are read after the whole directory passed the limits.
    for (size_t index = 0; index < result._entries.size(); ++index) {
        ZipEntry& entry = result._entries[index];
        if (!entry.isFile)
            continue;
        std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive.get(), index, 0));
        if (!file)
            throw ZipArchiveError(entry.name + ": " + zip_strerror(archive.get()));
        entry.content.resize(static_cast<qsizetype>(entry.size));
        // The reader checks the CRC once it reaches the end, so one read past the recorded size
        // (which must give nothing) is made as well.
        zip_uint64_t done = 0;
        for (;;) {
            char probe = 0;
            char* target = done < entry.size ? entry.content.data() + done : &probe;
            const zip_uint64_t wanted = done < entry.size ? entry.size - done : 1;
            const zip_int64_t read = zip_fread(file.get(), target, wanted);
            if (read < 0)
                throw ZipArchiveError(entry.name + ": " + zip_file_strerror(file.get()));
            if (read == 0)
                break;
            done += static_cast<zip_uint64_t>(read);
            if (done > entry.size)
                throw ZipArchiveError(entry.name + ": entry longer than recorded");
        }
        if (done < entry.size)
            throw ZipArchiveError(entry.name + ": entry shorter than recorded");
    }
    return result;
}
