/*
 * Builds a ZIP archive in memory. add* calls queue entries, and each is checked against the 16-bit
 * name and entry limits. finish packs every entry (CRC and optional deflate, on several threads),
 * then writes each local header with its data, the central directory and the end record, and
 * empties the writer. Content from a producer is made only while packing. Every entry shares one
 * DOS timestamp taken at construction. There is no 64-bit extension, so sizes and offsets must
 * stay below 4 GiB.
 */
#include "presentation/zip_writer.h"

#include "common/core_count.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <thread>

namespace {

constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kEndOfCentralDirectory = 0x06054b50;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
constexpr quint16 kVersion = 20;        // 2.0: deflate and directories
constexpr quint16 kUtf8Names = 1 << 11; // general purpose flag
constexpr quint32 kDosDirectory = 0x10;

// ZIP stores integers little-endian: 0x1234 appends 0x34, then 0x12.
void put16(QByteArray& out, quint16 value)
{
    out.append(static_cast<char>(value & 0xff));
    out.append(static_cast<char>(value >> 8));
}

void put32(QByteArray& out, quint32 value)
{
    put16(out, static_cast<quint16>(value & 0xffff));
    put16(out, static_cast<quint16>(value >> 16));
}

quint32 crcOf(const QByteArray& data)
{
    // Calling zlib's crc32 with a null buffer gives the starting value, which is then run over the
    // whole data.
    uLong crc = crc32_z(0L, Z_NULL, 0);
    return static_cast<quint32>(
        crc32_z(crc, reinterpret_cast<const Bytef*>(data.constData()), static_cast<z_size_t>(data.size())));
}

// Raw deflate (no zlib header) at the fastest level: the parts are generated XML, which
// compresses well already there, and the time of a conversion counts more than a few percent.
QByteArray deflated(const QByteArray& data)
{
    z_stream stream{};
    // A negative window size makes raw deflate with no zlib header or trailer, as ZIP entries
    // need.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ZipWriteError("deflate cannot start");
    // deflateBound is the largest output deflate can produce, so a single call with Z_FINISH
    // completes. Any result other than Z_STREAM_END throws.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    const auto written = static_cast<qsizetype>(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw ZipWriteError("deflate failed");
    out.truncate(written);
    return out;
}

// Decides whether the UTF-8 name flag is set: a name of plain ASCII needs no flag.
bool isAscii(const QByteArray& text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

ZipWriter::ZipWriter(QDateTime modified)
{
    const QDate date = modified.date();
    const QTime time = modified.time();
    // DOS dates start in 1980.
    if (date.year() >= 1980) {
        // Bits pack as year-1980 in bits 9–15, month in 5–8 and day in 0–4. Time is hour in 11–15,
        // minute in 5–10 and seconds/2 in 0–4, so 13:45:30 gives (13<<11)|(45<<5)|15 = 28079.
        _dosDate = static_cast<quint16>(((date.year() - 1980) << 9) | (date.month() << 5) | date.day());
        _dosTime = static_cast<quint16>((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));
    } else {
        // An earlier time falls back to month 1 and day 1 of the first DOS year, and the time
        // keeps its initial value.
        _dosDate = (1 << 5) | 1;
    }
}

void ZipWriter::addDirectory(const QString& name)
{
    Entry entry;
    entry.name = name.toUtf8();
    // ZIP readers treat a name ending in '/' as a directory. Directories carry no data.
    if (!entry.name.endsWith('/'))
        entry.name.append('/');
    entry.directory = true;
    add(std::move(entry));
}

void ZipWriter::addFile(const QString& name, QByteArray content, bool compress)
{
    Entry entry;
    entry.name = name.toUtf8();
    entry.data = std::move(content);
    entry.compress = compress;
    // Content given now is sized and checked at once; a producer's content is checked in pack once
    // it exists.
    takeContent(entry);
    add(std::move(entry));
}

void ZipWriter::addFileMadeLater(const QString& name, std::function<QByteArray()> make, bool compress)
{
    Entry entry;
    entry.name = name.toUtf8();
    entry.make = std::move(make);
    entry.compress = compress;
    add(std::move(entry));
}

void ZipWriter::takeContent(Entry& entry)
{
    entry.size = static_cast<quint64>(entry.data.size());
    // Checked before deflate, whose input length is 32 bits.
    if (entry.size >= std::numeric_limits<quint32>::max())
        throw ZipWriteError("ZIP entry too large: " + entry.name.toStdString());
    // An empty entry is always stored, whatever the caller asked for.
    entry.compress = entry.compress && !entry.data.isEmpty();
}

void ZipWriter::pack(Entry& entry)
{
    if (entry.make) {
        // std::exchange clears the producer, so it runs once. An exception it throws passes up to
        // packAll's worker.
        entry.data = std::exchange(entry.make, nullptr)();
        takeContent(entry);
    }
    // The CRC is taken over the uncompressed data, before any deflate replaces it.
    entry.crc = crcOf(entry.data);
    if (entry.compress) {
        QByteArray packed = deflated(entry.data);
        // The deflated form is kept only if strictly smaller: a one-byte "x" deflates to more
        // bytes, so it stays stored and packedSize equals size.
        if (packed.size() < entry.data.size()) {
            entry.data = std::move(packed);
            entry.deflated = true;
        }
    }
    entry.packedSize = entry.data.size();
}

void ZipWriter::packAll()
{
    // The checksums and deflating of the parts run on several threads once there is enough
    // to share: a presentation's slides and pictures are tens of MB.
    constexpr qsizetype kBytesPerThread = 1024 * 1024;
    qsizetype total = 0;
    for (const Entry& entry : _entries)
        total += entry.make ? kBytesPerThread : entry.data.size();
    // There is one thread per started MiB, capped by cores and kMaxPackThreads. For example, 2.5
    // MiB of data allows at most 3 threads, and under 1 MiB all the work runs on the caller.
    const size_t threads =
        std::min<size_t>({static_cast<size_t>(total / kBytesPerThread) + 1, std::size_t{coreCount()}, kMaxPackThreads});
    // Each thread has its own slot, so failures need no lock.
    std::vector<std::exception_ptr> failures(threads);
    std::atomic<size_t> next = 0;
    const auto work = [&](size_t packer) {
        try {
            // The atomic counter hands each index to exactly one thread. A thread that throws
            // stops taking entries, while the others go on.
            for (size_t i = next++; i < _entries.size(); i = next++)
                pack(_entries[i]);
        } catch (...) {
            failures[packer] = std::current_exception();
        }
    };
    {
        // The jthreads join when this block ends, so all packing is done before failures are read.
        // The caller works as packer 0.
        std::vector<std::jthread> helpers;
        for (size_t packer = 1; packer < threads; ++packer)
            helpers.emplace_back(work, packer);
        work(0);
    }
    // Only the failure of the lowest-numbered thread is rethrown; any others are dropped.
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

void ZipWriter::add(Entry entry)
{
    // Name lengths and entry counts are 16-bit fields. Checking the count before the push allows
    // at most 65,535 entries.
    if (entry.name.size() > std::numeric_limits<quint16>::max() ||
        _entries.size() >= std::numeric_limits<quint16>::max())
        throw ZipWriteError("ZIP entry name too long or too many entries: " + entry.name.toStdString());
    _entries.push_back(std::move(entry));
}

QByteArray ZipWriter::finish()
{
    packAll();
    constexpr qsizetype kLocalHeaderSize = 30;
    constexpr qsizetype kCentralHeaderSize = 46;
    // The size is exact: 22 bytes for the end record, plus for each entry both headers, its name
    // twice (local and central) and its packed data. Offsets are 32-bit, so the total must stay
    // below 4 GiB.
    qsizetype total = 22;
    for (const Entry& entry : _entries)
        total += kLocalHeaderSize + kCentralHeaderSize + 2 * entry.name.size() + entry.data.size();
    if (static_cast<quint64>(total) >= std::numeric_limits<quint32>::max())
        throw ZipWriteError("ZIP archive larger than 4 GiB");

    QByteArray out;
    out.reserve(total);
    std::vector<quint32> offsets;
    offsets.reserve(_entries.size());
    // The local and central headers share this run of fields, from version needed through
    // extra-field length, in the same order.
    const auto header = [&](const Entry& entry) {
        put16(out, kVersion);
        put16(out, isAscii(entry.name) ? 0 : kUtf8Names);
        put16(out, entry.deflated ? kDeflated : kStored);
        put16(out, _dosTime);
        put16(out, _dosDate);
        put32(out, entry.crc);
        put32(out, static_cast<quint32>(entry.packedSize));
        put32(out, static_cast<quint32>(entry.size));
        put16(out, static_cast<quint16>(entry.name.size()));
        put16(out, 0); // extra field
    };
    for (Entry& entry : _entries) {
        // The offset of each local header is kept for its central record.
        offsets.push_back(static_cast<quint32>(out.size()));
        put32(out, kLocalHeader);
        header(entry);
        out.append(entry.name);
        out.append(entry.data);
        // Each part is released once copied, so the packed data is not held twice until the end.
        entry.data = QByteArray(); // the archive has it now
    }
    const auto directoryStart = static_cast<quint32>(out.size());
    for (size_t i = 0; i < _entries.size(); ++i) {
        const Entry& entry = _entries[i];
        put32(out, kCentralHeader);
        // An upper byte of 0 names MS-DOS as the host, which is why the external attributes below
        // are DOS ones.
        put16(out, kVersion); // made by: MS-DOS, 2.0
        header(entry);
        put16(out, 0); // comment
        put16(out, 0); // disk
        put16(out, 0); // internal attributes
        put32(out, entry.directory ? kDosDirectory : 0);
        put32(out, offsets[i]);
        out.append(entry.name);
    }
    const auto directorySize = static_cast<quint32>(out.size()) - directoryStart;
    put32(out, kEndOfCentralDirectory);
    // Both disk numbers are 0, and the entry count is written twice: once for this disk and once
    // in total.
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<quint16>(_entries.size()));
    put16(out, static_cast<quint16>(_entries.size()));
    put32(out, directorySize);
    put32(out, directoryStart);
    put16(out, 0); // comment
    // The writer is emptied so it can build a fresh archive; only entries added after this call
    // are written next time.
    _entries.clear();
    return out;
}
