#include "twx2/zip_archive.h"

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
    // The reader takes an empty buffer for an empty archive; a received file is never empty.
    if (bytes.isEmpty())
        throw ZipArchiveError("Not a zip archive: no data");
    zip_error_t error;
    zip_error_init(&error);
    // The buffer is only read while the archive is open; the source does not take ownership.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    if (!source)
        throw ZipArchiveError(errorText(&error));
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        zip_source_free(source);
        throw ZipArchiveError(errorText(&error));
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > kMaxEntries)
        throw ZipArchiveError("Too many entries in the archive: " + std::to_string(count));

    ZipArchive result;
    result.m_entries.reserve(static_cast<size_t>(count));
    std::uint64_t total = 0;
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0)
            throw ZipArchiveError(zip_strerror(archive.get()));
        if (!(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE))
            throw ZipArchiveError("Entry without name or size at index " + std::to_string(index));
        if (stat.size > kMaxTotalSize - total)
            throw ZipArchiveError("Archive entries uncompress past the size limit");
        total += stat.size;
        ZipEntry& entry = result.m_entries.emplace_back();
        entry.name = stat.name;
        entry.size = stat.size;
        entry.isFile = !entry.name.ends_with('/');
    }

    // Contents are read after the whole directory passed the limits.
    for (size_t index = 0; index < result.m_entries.size(); ++index) {
        ZipEntry& entry = result.m_entries[index];
        if (entry.size == 0)
            continue;
        std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive.get(), index, 0));
        if (!file)
            throw ZipArchiveError(zip_strerror(archive.get()));
        entry.content.resize(static_cast<qsizetype>(entry.size));
        zip_uint64_t done = 0;
        while (done < entry.size) {
            const zip_int64_t read = zip_fread(file.get(), entry.content.data() + done, entry.size - done);
            if (read < 0)
                throw ZipArchiveError(zip_file_strerror(file.get()));
            if (read == 0)
                throw ZipArchiveError("Entry shorter than recorded: " + entry.name);
            done += static_cast<zip_uint64_t>(read);
        }
    }
    return result;
}
