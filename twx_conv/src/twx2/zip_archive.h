#pragma once

#include "twx2/twx2_budget.h"

#include <QByteArray>

#include <cstdint>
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
    QByteArray content;     // uncompressed
};

// A ZIP archive decoded from memory, entries in central-directory order.
class ZipArchive {
public:
    // Throws ZipArchiveError for a broken archive, an entry whose content does not match its
    // CRC or more than Twx2Limits::kMaxEntries entries. The recorded sizes are charged to the
    // budget before anything is uncompressed: Twx2Exception when they pass its decoded bytes.
    static ZipArchive decode(const QByteArray& bytes, Twx2Budget& budget);
    static ZipArchive decode(const QByteArray& bytes);

    const std::vector<ZipEntry>& entries() const { return _entries; }

private:
    std::vector<ZipEntry> _entries;
};
