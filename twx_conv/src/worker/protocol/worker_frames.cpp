/*
 * Encodes and decodes the frames passed between the parent and its worker: an 8-byte head (kind,
 * then payload length, both 32-bit little-endian) followed by the payload. Encoders build a
 * payload with putNumber and putText and put a head in front of it. Decoders walk the payload
 * through PayloadCursor, which throws WorkerProtocolError when a read runs short or bytes are left
 * over. FrameReader collects one side's stream into a buffer, never reading past the current
 * frame, checks each head against that side's kinds and their bounds as soon as the head is whole,
 * and hands out a frame once it is complete. maxPayload decides both which kinds a side takes and
 * how long each may be.
 */
#include "worker/protocol/worker_frames.h"

#include <QtEndian>

#include <algorithm>
#include <string>
#include <utility>

namespace {

// Four bytes of kind and four bytes of payload length.
constexpr qsizetype kFrameHeadBytes = 8;

// The largest payload of each kind of a side; nothing for a number that is none of its kinds.
std::optional<std::uint32_t> maxPayload(ParentFrameKind kind)
{
    using namespace WorkerFrames;
    // A wire number that matches no enumerator falls past the switch to nullopt, and took() turns
    // that into a refusal.
    switch (kind) {
    case ParentFrameKind::addFile: return AddFile::kMaxPayload;
    case ParentFrameKind::addSpooledFile: return AddSpooledFile::kMaxPayload;
    case ParentFrameKind::convert: return Convert::kMaxPayload;
    case ParentFrameKind::fileBound: return FileBound::kMaxPayload;
    }
    return std::nullopt;
}

// The worker's kinds start apart from the parent's (ready is 16), so a number read on the wrong
// side matches none of that side's cases.
std::optional<std::uint32_t> maxPayload(WorkerFrameKind kind)
{
    using namespace WorkerFrames;
    switch (kind) {
    case WorkerFrameKind::ready: return Ready::kMaxPayload;
    case WorkerFrameKind::startFailed: return StartFailed::kMaxPayload;
    case WorkerFrameKind::accepted: return Accepted::kMaxPayload;
    case WorkerFrameKind::refused: return Refused::kMaxPayload;
    case WorkerFrameKind::presentation: return Presentation::kMaxPayload;
    case WorkerFrameKind::convertFailed: return ConvertFailed::kMaxPayload;
    case WorkerFrameKind::full: return Full::kMaxPayload;
    }
    return std::nullopt;
}

// The name of a kind of either side, to say which one a side does not take.
const char* anyKindName(std::uint32_t number)
{
    // Looks among the parent's kinds first and then the worker's, so the parent's reader refusing
    // 16 still names it ready, while 99 matches neither and is reported as unknown.
    if (maxPayload(static_cast<ParentFrameKind>(number)))
        return WorkerFrames::kindName(static_cast<ParentFrameKind>(number));
    if (maxPayload(static_cast<WorkerFrameKind>(number)))
        return WorkerFrames::kindName(static_cast<WorkerFrameKind>(number));
    return "unknown";
}

void putNumber(QByteArray& out, std::uint32_t value)
{
    // Converts to little-endian first, so the bytes on the wire do not depend on the host's byte
    // order.
    const std::uint32_t wire = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&wire), sizeof wire);
}

// Writes the length, then the raw bytes. For example, "ab" becomes 02000000 6162. Callers cut
// texts to their bound before calling this.
void putText(QByteArray& out, const std::string& text)
{
    putNumber(out, static_cast<std::uint32_t>(text.size()));
    out.append(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArray frameHead(std::uint32_t kind, qsizetype payloadBytes)
{
    QByteArray frame;
    putNumber(frame, kind);
    putNumber(frame, static_cast<std::uint32_t>(payloadBytes));
    return frame;
}

template <typename Kind>
QByteArray frame(Kind kind, const QByteArray& payload)
{
    return WorkerFrames::head(kind, payload.size()) + payload;
}

// Reads the fields of one payload in turn; any read past its end breaks the stream.
class PayloadCursor {
public:
    // Keeps only a reference to the payload, so the cursor must not outlive it. _at is the offset
    // of the next unread byte.
    explicit PayloadCursor(const QByteArray& payload) : _payload(payload) {}

    std::uint32_t number()
    {
        need(4);
        const std::uint32_t value = qFromLittleEndian<std::uint32_t>(_payload.constData() + _at);
        _at += 4;
        return value;
    }
    std::string text(std::uint32_t maxBytes)
    {
        // The length is checked against maxBytes before checking whether that many bytes are
        // present, so an oversized length is refused even when the payload really holds it.
        const std::uint32_t size = number();
        if (size > maxBytes)
            throw WorkerProtocolError("a text of the worker's message is too long");
        need(size);
        std::string value(_payload.constData() + _at, size);
        _at += size;
        return value;
    }
    // AddFile uses this to find where the file's raw bytes begin.
    qsizetype taken() const { return _at; }
    // Each read() calls this after its last field, so trailing bytes make the payload invalid.
    void end() const
    {
        if (_at != _payload.size())
            throw WorkerProtocolError("the worker's message has bytes past its end");
    }

private:
    void need(qsizetype bytes) const
    {
        // Compares the remaining bytes with the request, so adding to _at cannot overflow.
        if (_payload.size() - _at < bytes)
            throw WorkerProtocolError("the worker's message ends early");
    }

    const QByteArray& _payload;
    qsizetype _at = 0;
};

} // namespace

namespace WorkerFrames {

QByteArray head(ParentFrameKind kind, qsizetype payloadBytes)
{
    return frameHead(static_cast<std::uint32_t>(kind), payloadBytes);
}

QByteArray head(WorkerFrameKind kind, qsizetype payloadBytes)
{
    return frameHead(static_cast<std::uint32_t>(kind), payloadBytes);
}

// Writes only the head and the name; the caller sends the fileBytes raw bytes after it. The
// declared length covers the length prefix, the name and the file: for "ab" with 3 file bytes that
// is 4 + 2 + 3 = 9.
QByteArray AddFile::head(const std::string& name, qsizetype fileBytes)
{
    QByteArray text;
    putText(text, name.substr(0, kMaxNameBytes));
    return WorkerFrames::head(kKind, text.size() + fileBytes) + text;
}

AddFile AddFile::read(QByteArray payload)
{
    AddFile file;
    qsizetype nameEnd = 0;
    {
        // The scope ends the cursor, which refers to payload, before payload is changed below.
        PayloadCursor cursor(payload);
        file.name = cursor.text(kMaxNameBytes);
        nameEnd = cursor.taken();
    }
    // Dropping the front of a buffer of its own moves no bytes.
    payload.remove(0, nameEnd);
    // Whatever follows the name is taken as the file's bytes; the frame's bound on payload size is
    // the only limit on their count.
    file.bytes = std::move(payload);
    return file;
}

QByteArray AddSpooledFile::encode() const
{
    QByteArray payload;
    putText(payload, name.substr(0, kMaxNameBytes));
    // Splits the offset into a low and a high 32-bit half. For example, (5 << 32) + 7 is written
    // as 07000000 then 05000000.
    const auto place = static_cast<std::uint64_t>(offset);
    putNumber(payload, static_cast<std::uint32_t>(place & 0xffffffffU));
    putNumber(payload, static_cast<std::uint32_t>(place >> 32));
    putNumber(payload, static_cast<std::uint32_t>(size));
    return frame(kKind, payload);
}

AddSpooledFile AddSpooledFile::read(const QByteArray& payload)
{
    PayloadCursor cursor(payload);
    AddSpooledFile file;
    file.name = cursor.text(kMaxNameBytes);
    const std::uint64_t low = cursor.number();
    const std::uint64_t high = cursor.number();
    const std::uint32_t size = cursor.number();
    cursor.end();
    // A high half below 2^30 keeps the offset under 2^62, so the qint64 stays non-negative. The
    // size must not exceed the file bound.
    if (high >= (1U << 30) || size > PresentationBounds::kMaxFileBytes)
        throw WorkerProtocolError("a file's place in the spool is out of range");
    file.offset = static_cast<qint64>(high << 32 | low);
    file.size = size;
    return file;
}

QByteArray Convert::encode() const
{
    return frame(kKind, {});
}

QByteArray FileBound::encode() const
{
    QByteArray payload;
    putNumber(payload, maxFiles);
    return frame(kKind, payload);
}

FileBound FileBound::read(const QByteArray& payload)
{
    PayloadCursor cursor(payload);
    const FileBound bound{cursor.number()};
    cursor.end();
    return bound;
}

QByteArray Ready::encode() const
{
    return frame(kKind, {});
}

template <WorkerFrameKind Kind>
QByteArray FailureFrame<Kind>::encode() const
{
    QByteArray payload;
    // The failure kind's number comes first, then the reason, cut to kMaxReasonBytes.
    putNumber(payload, static_cast<std::uint32_t>(kind));
    putText(payload, reason.substr(0, kMaxReasonBytes));
    return frame(Kind, payload);
}

template <WorkerFrameKind Kind>
FailureFrame<Kind> FailureFrame<Kind>::read(const QByteArray& payload)
{
    PayloadCursor cursor(payload);
    const std::uint32_t failure = cursor.number();
    // Any number above memory's is refused, so the cast below only produces values up to memory's.
    if (failure > static_cast<std::uint32_t>(WorkerFailureKind::memory))
        throw WorkerProtocolError("the worker named an unknown failure");
    FailureFrame read{{static_cast<WorkerFailureKind>(failure), cursor.text(kMaxReasonBytes)}};
    cursor.end();
    return read;
}

// Explicit instantiations let other translation units use these three failure frames, whose
// members are defined only here.
template struct FailureFrame<WorkerFrameKind::startFailed>;
template struct FailureFrame<WorkerFrameKind::refused>;
template struct FailureFrame<WorkerFrameKind::convertFailed>;

QByteArray Accepted::encode() const
{
    QByteArray payload;
    // Writes the charge as its low half, then its high half. Next come the last flag as 0 or 1,
    // the page count, and for each page its name, its element count and each element.
    putNumber(payload, static_cast<std::uint32_t>(chargedBytes & 0xffffffffU));
    putNumber(payload, static_cast<std::uint32_t>(chargedBytes >> 32));
    putNumber(payload, last ? 1 : 0);
    putNumber(payload, static_cast<std::uint32_t>(skipList.size()));
    for (const auto& [page, elements] : skipList) {
        putText(payload, page);
        putNumber(payload, static_cast<std::uint32_t>(elements.size()));
        for (const std::string& element : elements)
            putText(payload, element);
    }
    return frame(kKind, payload);
}

Accepted Accepted::read(const QByteArray& payload)
{
    PayloadCursor cursor(payload);
    Accepted file;
    const std::uint64_t low = cursor.number();
    file.chargedBytes = std::uint64_t(cursor.number()) << 32 | low;
    file.last = cursor.number() != 0;
    // Each count is bounded by the payload's size, which its frame bounds.
    for (std::uint32_t pages = cursor.number(); pages > 0; --pages) {
        std::string page = cursor.text(kMaxSkipListBytes);
        // A page name that appears twice in the payload adds its elements to the same map entry.
        std::vector<std::string>& elements = file.skipList[std::move(page)];
        for (std::uint32_t count = cursor.number(); count > 0; --count)
            elements.push_back(cursor.text(kMaxSkipListBytes));
    }
    cursor.end();
    return file;
}

QByteArray Presentation::head(qsizetype bytes)
{
    return WorkerFrames::head(kKind, bytes);
}

Presentation Presentation::read(QByteArray payload)
{
    // The whole payload is the presentation and is moved in without parsing.
    return {std::move(payload)};
}

QByteArray Full::encode() const
{
    QByteArray payload;
    putText(payload, reason.substr(0, kMaxReasonBytes));
    return frame(kKind, payload);
}

Full Full::read(const QByteArray& payload)
{
    PayloadCursor cursor(payload);
    Full full{cursor.text(kMaxReasonBytes)};
    cursor.end();
    return full;
}

const char* kindName(ParentFrameKind kind)
{
    switch (kind) {
    case ParentFrameKind::addFile: return "addFile";
    case ParentFrameKind::addSpooledFile: return "addSpooledFile";
    case ParentFrameKind::convert: return "convert";
    case ParentFrameKind::fileBound: return "fileBound";
    }
    // Reached by a number cast from the wire that names no kind.
    return "unknown";
}

const char* kindName(WorkerFrameKind kind)
{
    switch (kind) {
    case WorkerFrameKind::ready: return "ready";
    case WorkerFrameKind::startFailed: return "startFailed";
    case WorkerFrameKind::accepted: return "accepted";
    case WorkerFrameKind::refused: return "refused";
    case WorkerFrameKind::presentation: return "presentation";
    case WorkerFrameKind::convertFailed: return "convertFailed";
    case WorkerFrameKind::full: return "full";
    }
    return "unknown";
}

} // namespace WorkerFrames

template <typename Kind>
qint64 FrameReader<Kind>::missing() const
{
    // Until the head is whole, this is the number of head bytes still needed. After that, it is
    // the head plus the declared length minus what is held: a head claiming 9 with 12 bytes held
    // gives 17 - 12 = 5.
    if (_buffer.size() < kFrameHeadBytes)
        return kFrameHeadBytes - _buffer.size();
    return kFrameHeadBytes + qFromLittleEndian<std::uint32_t>(_buffer.constData() + 4) - _buffer.size();
}

template <typename Kind>
bool FrameReader<Kind>::hasFrame() const
{
    return missing() == 0;
}

template <typename Kind>
void FrameReader<Kind>::took(qint64 bytes)
{
    // Acts once per frame, at the read that makes the buffer exactly 8 bytes long. That works
    // because readFrom never reads past the head in the same read, so the head is checked before
    // any payload byte is held.
    if (bytes <= 0 || _buffer.size() != kFrameHeadBytes)
        return;
    // The head is whole: checked before any of its payload is held.
    const std::uint32_t number = qFromLittleEndian<std::uint32_t>(_buffer.constData());
    const std::optional<std::uint32_t> most = maxPayload(static_cast<Kind>(number));
    if (!most)
        throw WorkerProtocolError(std::string("a message of kind ") + anyKindName(number) + " (" +
                                  std::to_string(number) + "), which this side does not take");
    const std::uint32_t size = qFromLittleEndian<std::uint32_t>(_buffer.constData() + 4);
    if (size > *most)
        throw WorkerProtocolError("a message longer than its kind allows");
}

template <typename Kind>
qint64 FrameReader<Kind>::readFrom(const std::function<qint64(char*, qint64)>& read, qint64 most)
{
    // Never asks for more than the current frame lacks, so one read cannot run into the next
    // frame. Once the frame is complete this returns 0 until next() takes it.
    const qint64 wanted = std::min(most, missing());
    if (wanted <= 0)
        return 0;
    const qsizetype had = _buffer.size();
    // Doubling keeps the copies of a large frame linear in its size; the claimed size only caps it.
    if (had + wanted > _buffer.capacity())
        _buffer.reserve(std::min<qint64>(had + missing(), std::max<qint64>(had + wanted, 2 * _buffer.capacity())));
    _buffer.resize(had + wanted);
    const qint64 got = read(_buffer.data() + had, wanted);
    // Shrinks the buffer back to the bytes actually received; a negative result from read adds
    // nothing. That result is still returned to the caller.
    _buffer.resize(had + std::max<qint64>(got, 0));
    took(got);
    return got;
}

template <typename Kind>
std::optional<FrameOf<Kind>> FrameReader<Kind>::next()
{
    if (!hasFrame())
        return std::nullopt;
    // Taking the buffer by exchange leaves the reader empty, ready to start the next frame's head.
    FrameOf<Kind> frame{static_cast<Kind>(qFromLittleEndian<std::uint32_t>(_buffer.constData())),
                        std::exchange(_buffer, {})};
    // The buffer is the frame's alone: dropping its head moves no bytes.
    frame.payload.remove(0, kFrameHeadBytes);
    return frame;
}

// Instantiates the reader for both sides: the parent reads worker kinds and the worker reads
// parent kinds.
template class FrameReader<ParentFrameKind>;
template class FrameReader<WorkerFrameKind>;
