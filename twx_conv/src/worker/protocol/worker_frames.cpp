#include "worker/protocol/worker_frames.h"

#include <QtEndian>

#include <algorithm>
#include <utility>

namespace {

constexpr qsizetype kFrameHeadBytes = 8;

std::uint32_t maxPayload(WorkerFrameKind kind)
{
    switch (kind) {
    case WorkerFrameKind::addFile: return WorkerFrames::kMaxFileBytes + WorkerFrames::kMaxNameBytes + 8;
    case WorkerFrameKind::addSpooledFile: return WorkerFrames::kMaxNameBytes + 4 + 12;
    case WorkerFrameKind::convert:
    case WorkerFrameKind::ready: return 0;
    case WorkerFrameKind::fileBound: return 4;
    case WorkerFrameKind::full: return WorkerFrames::kMaxReasonBytes + 4;
    case WorkerFrameKind::startFailed:
    case WorkerFrameKind::refused:
    case WorkerFrameKind::convertFailed: return WorkerFrames::kMaxReasonBytes + 8;
    case WorkerFrameKind::accepted: return WorkerFrames::kMaxSkipListBytes;
    case WorkerFrameKind::presentation: return WorkerFrames::kMaxPresentationBytes;
    }
    return 0;
}

void putNumber(QByteArray& out, std::uint32_t value)
{
    const std::uint32_t wire = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&wire), sizeof wire);
}

void putText(QByteArray& out, const std::string& text)
{
    putNumber(out, static_cast<std::uint32_t>(text.size()));
    out.append(text.data(), static_cast<qsizetype>(text.size()));
}

// Reads the fields of one payload in turn; any read past its end breaks the stream.
class PayloadCursor {
public:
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
        const std::uint32_t size = number();
        if (size > maxBytes)
            throw WorkerProtocolError("a text of the worker's message is too long");
        need(size);
        std::string value(_payload.constData() + _at, size);
        _at += size;
        return value;
    }
    qsizetype taken() const { return _at; }
    void end() const
    {
        if (_at != _payload.size())
            throw WorkerProtocolError("the worker's message has bytes past its end");
    }

private:
    void need(qsizetype bytes) const
    {
        if (_payload.size() - _at < bytes)
            throw WorkerProtocolError("the worker's message ends early");
    }

    const QByteArray& _payload;
    qsizetype _at = 0;
};

} // namespace

namespace WorkerFrames {

QByteArray head(WorkerFrameKind kind, qsizetype payloadBytes)
{
    QByteArray frame;
    putNumber(frame, static_cast<std::uint32_t>(kind));
    putNumber(frame, static_cast<std::uint32_t>(payloadBytes));
    return frame;
}

QByteArray encode(WorkerFrameKind kind, const QByteArray& payload)
{
    return head(kind, payload.size()) + payload;
}

QByteArray addFileHead(const std::string& name, qsizetype fileBytes)
{
    QByteArray text;
    putText(text, name.substr(0, kMaxNameBytes));
    return head(WorkerFrameKind::addFile, text.size() + fileBytes) + text;
}

QByteArray addSpooledFile(const std::string& name, qint64 offset, qint64 size)
{
    QByteArray payload;
    putText(payload, name.substr(0, kMaxNameBytes));
    const auto place = static_cast<std::uint64_t>(offset);
    putNumber(payload, static_cast<std::uint32_t>(place & 0xffffffffU));
    putNumber(payload, static_cast<std::uint32_t>(place >> 32));
    putNumber(payload, static_cast<std::uint32_t>(size));
    return encode(WorkerFrameKind::addSpooledFile, payload);
}

QByteArray failure(WorkerFrameKind kind, WorkerFailureKind failure, const std::string& reason)
{
    QByteArray payload;
    putNumber(payload, static_cast<std::uint32_t>(failure));
    putText(payload, reason.substr(0, kMaxReasonBytes));
    return encode(kind, payload);
}

QByteArray fileBound(std::uint32_t maxFiles)
{
    QByteArray payload;
    putNumber(payload, maxFiles);
    return encode(WorkerFrameKind::fileBound, payload);
}

QByteArray full(const std::string& reason)
{
    QByteArray payload;
    putText(payload, reason.substr(0, kMaxReasonBytes));
    return encode(WorkerFrameKind::full, payload);
}

QByteArray accepted(const Accepted& file)
{
    QByteArray payload;
    putNumber(payload, static_cast<std::uint32_t>(file.chargedBytes & 0xffffffffU));
    putNumber(payload, static_cast<std::uint32_t>(file.chargedBytes >> 32));
    putNumber(payload, file.last ? 1 : 0);
    putNumber(payload, static_cast<std::uint32_t>(file.skipList.size()));
    for (const auto& [page, elements] : file.skipList) {
        putText(payload, page);
        putNumber(payload, static_cast<std::uint32_t>(elements.size()));
        for (const std::string& element : elements)
            putText(payload, element);
    }
    return encode(WorkerFrameKind::accepted, payload);
}

AddedFile readAddFile(QByteArray payload)
{
    AddedFile file;
    qsizetype nameEnd = 0;
    {
        PayloadCursor cursor(payload);
        file.name = cursor.text(kMaxNameBytes);
        nameEnd = cursor.taken();
    }
    // Dropping the front of a buffer of its own moves no bytes.
    payload.remove(0, nameEnd);
    file.bytes = std::move(payload);
    return file;
}

SpooledFile readAddSpooledFile(const QByteArray& payload)
{
    PayloadCursor cursor(payload);
    SpooledFile file;
    file.name = cursor.text(kMaxNameBytes);
    const std::uint64_t low = cursor.number();
    const std::uint64_t high = cursor.number();
    const std::uint32_t size = cursor.number();
    cursor.end();
    if (high >= (1U << 30) || size > kMaxFileBytes)
        throw WorkerProtocolError("a file's place in the spool is out of range");
    file.offset = static_cast<qint64>(high << 32 | low);
    file.size = size;
    return file;
}

Failure readFailure(const QByteArray& payload)
{
    PayloadCursor cursor(payload);
    const std::uint32_t kind = cursor.number();
    if (kind > static_cast<std::uint32_t>(WorkerFailureKind::memory))
        throw WorkerProtocolError("the worker named an unknown failure");
    Failure failure{static_cast<WorkerFailureKind>(kind), cursor.text(kMaxReasonBytes)};
    cursor.end();
    return failure;
}

std::uint32_t readFileBound(const QByteArray& payload)
{
    PayloadCursor cursor(payload);
    const std::uint32_t maxFiles = cursor.number();
    cursor.end();
    return maxFiles;
}

std::string readFull(const QByteArray& payload)
{
    PayloadCursor cursor(payload);
    std::string reason = cursor.text(kMaxReasonBytes);
    cursor.end();
    return reason;
}

Accepted readAccepted(const QByteArray& payload)
{
    PayloadCursor cursor(payload);
    Accepted file;
    const std::uint64_t low = cursor.number();
    file.chargedBytes = std::uint64_t(cursor.number()) << 32 | low;
    file.last = cursor.number() != 0;
    // Each count is bounded by the payload's size, which its frame bounds.
    for (std::uint32_t pages = cursor.number(); pages > 0; --pages) {
        std::string page = cursor.text(kMaxSkipListBytes);
        std::vector<std::string>& elements = file.skipList[std::move(page)];
        for (std::uint32_t count = cursor.number(); count > 0; --count)
            elements.push_back(cursor.text(kMaxSkipListBytes));
    }
    cursor.end();
    return file;
}

} // namespace WorkerFrames

WorkerFrameReader::WorkerFrameReader(std::vector<WorkerFrameKind> accepted) : _accepted(std::move(accepted)) {}

qint64 WorkerFrameReader::missing() const
{
    if (_buffer.size() < kFrameHeadBytes)
        return kFrameHeadBytes - _buffer.size();
    return kFrameHeadBytes + qFromLittleEndian<std::uint32_t>(_buffer.constData() + 4) - _buffer.size();
}

bool WorkerFrameReader::hasFrame() const
{
    return missing() == 0;
}

void WorkerFrameReader::took(qint64 bytes)
{
    if (bytes <= 0 || _buffer.size() != kFrameHeadBytes)
        return;
    // The head is whole: checked before any of its payload is held.
    const auto kind = static_cast<WorkerFrameKind>(qFromLittleEndian<std::uint32_t>(_buffer.constData()));
    if (std::find(_accepted.begin(), _accepted.end(), kind) == _accepted.end())
        throw WorkerProtocolError("a message of an unknown kind");
    const std::uint32_t size = qFromLittleEndian<std::uint32_t>(_buffer.constData() + 4);
    if (size > maxPayload(kind))
        throw WorkerProtocolError("a message longer than its kind allows");
}

qint64 WorkerFrameReader::readFrom(const std::function<qint64(char*, qint64)>& read, qint64 most)
{
    const qint64 wanted = std::min(most, missing());
    if (wanted <= 0)
        return 0;
    const qsizetype had = _buffer.size();
    // Doubling keeps the copies of a large frame linear in its size; the claimed size only caps it.
    if (had + wanted > _buffer.capacity())
        _buffer.reserve(std::min<qint64>(had + missing(), std::max<qint64>(had + wanted, 2 * _buffer.capacity())));
    _buffer.resize(had + wanted);
    const qint64 got = read(_buffer.data() + had, wanted);
    _buffer.resize(had + std::max<qint64>(got, 0));
    took(got);
    return got;
}

std::optional<WorkerFrame> WorkerFrameReader::next()
{
    if (!hasFrame())
        return std::nullopt;
    WorkerFrame frame{static_cast<WorkerFrameKind>(qFromLittleEndian<std::uint32_t>(_buffer.constData())),
                      std::exchange(_buffer, {})};
    // The buffer is the frame's alone: dropping its head moves no bytes.
    frame.payload.remove(0, kFrameHeadBytes);
    return frame;
}
