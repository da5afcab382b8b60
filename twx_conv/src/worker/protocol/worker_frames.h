#pragma once

#include "twx_conv/presentation_bounds.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The framed messages between the converter's worker program and its parent, on the worker's
// standard input and output: a kind and a payload length (32 bits each, little-endian), then the
// payload. Each kind has a largest payload; a frame past it, or of a kind the reading side does
// not take, breaks the stream: neither side trusts the other to keep to the protocol. Each kind's
// payload is that of its type in WorkerFrames. The kinds are named by the side that writes them,
// one type each, so that the frames a side reads are of its reader's type alone, and a dispatch
// over them names each kind of that side and no other.

// The parent writes these, the worker reads them.
enum class ParentFrameKind : std::uint32_t { addFile = 1, convert = 2, addSpooledFile = 3, fileBound = 4 };
// The worker writes these, the parent reads them.
enum class WorkerFrameKind : std::uint32_t {
    ready = 16,
    startFailed = 17,
    accepted = 18,
    refused = 19,
    presentation = 20,
    convertFailed = 21,
    full = 22
};

// How a failure reached the worker, so that the parent raises the same kind.
// `memory`: the kernel refused the worker an allocation; the parent raises it as twx2.
enum class WorkerFailureKind : std::uint32_t { twx2 = 0, xmlParse = 1, unsupportedContent = 2, other = 3, memory = 4 };

// A stream that does not keep to the protocol.
class WorkerProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <typename Kind>
struct FrameOf {
    Kind kind;
    QByteArray payload;
};
// What the worker reads.
using ParentFrame = FrameOf<ParentFrameKind>;
// What the parent reads.
using WorkerFrame = FrameOf<WorkerFrameKind>;

namespace WorkerFrames {

inline constexpr std::uint32_t kMaxNameBytes = 4096;
inline constexpr std::uint32_t kMaxReasonBytes = 64U * 1024;
// A skip list keeps a few hundred bytes of each element left out.
inline constexpr std::uint32_t kMaxSkipListBytes = 32U * 1024 * 1024;
inline constexpr std::uint32_t kMaxPresentationBytes = 512U * 1024 * 1024;

// A frame's head alone, for a payload written after it as it is, without a copy.
QByteArray head(ParentFrameKind kind, qsizetype payloadBytes);
QByteArray head(WorkerFrameKind kind, qsizetype payloadBytes);

// Each kind is one type: what its payload holds, the most it may hold, how it is written
// (encode, or head for bytes that follow as they are) and read. Each read throws
// WorkerProtocolError on a payload not of its form; a kind without payload has no read.

// Parent to worker.
struct AddFile {
    static constexpr ParentFrameKind kKind = ParentFrameKind::addFile;
    static constexpr std::uint32_t kMaxPayload = PresentationBounds::kMaxFileBytes + kMaxNameBytes + 8;
    std::string name;
    QByteArray bytes;
    // The frame up to its file's bytes, which follow it as they are.
    static QByteArray head(const std::string& name, qsizetype fileBytes);
    // The file's bytes are the payload's own, not a copy.
    static AddFile read(QByteArray payload);
};
// A file that the worker reads from the spool the parent shares with it.
struct AddSpooledFile {
    static constexpr ParentFrameKind kKind = ParentFrameKind::addSpooledFile;
    static constexpr std::uint32_t kMaxPayload = kMaxNameBytes + 4 + 12;
    std::string name;
    qint64 offset = 0;
    qint64 size = 0; // at most PresentationBounds::kMaxFileBytes
    QByteArray encode() const;
    static AddSpooledFile read(const QByteArray& payload);
};
// Writes the presentation of the files taken.
struct Convert {
    static constexpr ParentFrameKind kKind = ParentFrameKind::convert;
    static constexpr std::uint32_t kMaxPayload = 0;
    QByteArray encode() const;
};
// The most files a presentation holds; first, to each worker.
struct FileBound {
    static constexpr ParentFrameKind kKind = ParentFrameKind::fileBound;
    static constexpr std::uint32_t kMaxPayload = 4;
    std::uint32_t maxFiles = 0;
    QByteArray encode() const;
    static FileBound read(const QByteArray& payload);
};

// Worker to parent.
// The library is up.
struct Ready {
    static constexpr WorkerFrameKind kKind = WorkerFrameKind::ready;
    static constexpr std::uint32_t kMaxPayload = 0;
    QByteArray encode() const;
};
// A failure, of the kind the parent raises it as.
struct Failure {
    WorkerFailureKind kind;
    std::string reason;
};
// The three kinds that carry a failure: the start's, a file's refusal, the conversion's.
template <WorkerFrameKind Kind>
struct FailureFrame : Failure {
    static constexpr WorkerFrameKind kKind = Kind;
    static constexpr std::uint32_t kMaxPayload = kMaxReasonBytes + 8;
    QByteArray encode() const;
    static FailureFrame read(const QByteArray& payload);
};
using StartFailed = FailureFrame<WorkerFrameKind::startFailed>;
using Refused = FailureFrame<WorkerFrameKind::refused>;
using ConvertFailed = FailureFrame<WorkerFrameKind::convertFailed>;
// A file the worker took.
struct Accepted {
    static constexpr WorkerFrameKind kKind = WorkerFrameKind::accepted;
    static constexpr std::uint32_t kMaxPayload = kMaxSkipListBytes;
    std::map<std::string, std::vector<std::string>> skipList;
    // What writing its pages is charged: where a presentation cannot be written, the heaviest
    // file is the first suspect.
    std::uint64_t chargedBytes = 0;
    // The presentation takes no more file.
    bool last = false;
    QByteArray encode() const;
    static Accepted read(const QByteArray& payload);
};
struct Presentation {
    static constexpr WorkerFrameKind kKind = WorkerFrameKind::presentation;
    static constexpr std::uint32_t kMaxPayload = kMaxPresentationBytes;
    QByteArray bytes; // PPTX
    // The frame up to the presentation's bytes, which follow it as they are.
    static QByteArray head(qsizetype bytes);
    static Presentation read(QByteArray payload);
};
// The file starts the next presentation, and why.
struct Full {
    static constexpr WorkerFrameKind kKind = WorkerFrameKind::full;
    static constexpr std::uint32_t kMaxPayload = kMaxReasonBytes + 4;
    std::string reason;
    QByteArray encode() const;
    static Full read(const QByteArray& payload);
};

// The kind's name, to say which frame a side did not take.
const char* kindName(ParentFrameKind kind);
const char* kindName(WorkerFrameKind kind);

} // namespace WorkerFrames

// Cuts a byte stream into the frames of one side, of the kinds `Kind` names: the worker reads
// ParentFrameKind, the parent WorkerFrameKind. A frame's buffer grows as its bytes arrive,
// doubling up to the size its head announces: a head that claims more than follows holds no more
// than what came. Each throws WorkerProtocolError once the stream holds a frame of a kind not of
// `Kind` (the other side's, or none), or longer than its kind allows.
template <typename Kind>
class FrameReader {
public:
    // One call of `read(into, most)`, for at most `most` bytes and never past the end of the
    // frame under way, straight into that frame's buffer; what `read` returned (the bytes read,
    // 0 or less when none). Reads nothing, and gives 0, while a whole frame waits to be taken.
    qint64 readFrom(const std::function<qint64(char* into, qint64 most)>& read, qint64 most);
    // A whole frame waits to be taken.
    bool hasFrame() const;
    std::optional<FrameOf<Kind>> next();
    // Bytes of the frame under way that this reader holds, room not yet filled included.
    qint64 heldBytes() const { return _buffer.capacity(); }

private:
    qint64 missing() const;
    void took(qint64 bytes);

    QByteArray _buffer; // the frame under way
};
// The worker's reader of the parent's frames.
using ParentFrameReader = FrameReader<ParentFrameKind>;
// The parent's reader of the worker's frames.
using WorkerFrameReader = FrameReader<WorkerFrameKind>;
