#pragma once

#include "twx2/twx2_budget.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The archive cannot be read, or is larger than a whiteboard file may be.
class ZipArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ZipEntry {
    std::string name;
    std::uint64_t size = 0; // as recorded in the archive
    bool isFile = true;     // false for a directory (name ends with "/")
};

struct zip;

// A ZIP archive read from memory, entries in central-directory order. Only the directory is read
// at once; each entry is uncompressed when asked for, so what the reader does not use is never
// held. Read from one thread at a time.
class ZipArchive {
public:
    // Throws ZipArchiveError for a broken archive or more than Twx2Limits::kMaxEntries entries.
    // The recorded sizes are charged to the budget before anything is uncompressed:
    // Twx2Exception when they pass its decoded bytes.
    static ZipArchive decode(const QByteArray& bytes, Twx2Budget& budget);
    static ZipArchive decode(const QByteArray& bytes);

    const std::vector<ZipEntry>& entries() const { return _entries; }
    // The uncompressed content of the entry at that index; ZipArchiveError, naming the entry,
    // when it cannot be read, does not match its CRC or is not as long as recorded.
    QByteArray read(std::size_t index) const;
    // At most the first maxBytes bytes of it, uncompressing no more than that (and so without
    // the check of its CRC).
    QByteArray readStart(std::size_t index, std::size_t maxBytes) const;

private:
    QByteArray readUpTo(std::size_t index, std::uint64_t maxBytes, bool whole) const;

    QByteArray _bytes; // the archive reads it in place
    std::shared_ptr<zip> _archive;
    std::vector<ZipEntry> _entries;
};
