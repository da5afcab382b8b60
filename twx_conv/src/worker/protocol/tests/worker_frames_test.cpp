// The frames between the parent and its worker: neither side takes more than a frame's kind
// allows, nor a payload not of its form.
#include "worker/protocol/worker_frames.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

namespace {

QByteArray head(std::uint32_t kind, std::uint32_t size)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(kind, bytes.data());
    qToLittleEndian(size, bytes.data() + 4);
    return bytes;
}

// Reads the pieces as a pipe hands them over, at most what is left of a piece at a time, and takes
// each frame as it is whole, as both sides do.
template <typename Kind>
std::vector<FrameOf<Kind>> readPieces(FrameReader<Kind>& reader, const std::vector<QByteArray>& pieces)
{
    std::vector<FrameOf<Kind>> frames;
    for (const QByteArray& piece : pieces) {
        qsizetype at = 0;
        while (at < piece.size()) {
            at += reader.readFrom(
                [&](char* into, qint64 most) {
                    std::memcpy(into, piece.constData() + at, static_cast<size_t>(most));
                    return most;
                },
                piece.size() - at);
            while (std::optional<FrameOf<Kind>> frame = reader.next())
                frames.push_back(std::move(*frame));
        }
    }
    return frames;
}

TEST(WorkerFrames, FramesCutAnywhereComeOutWhole)
{
    const std::map<std::string, std::vector<std::string>> skipped = {{"page_1.svg", {"<a/>", "<b/>"}}, {"p2", {}}};
    // A charge past 32 bits keeps its high half.
    const std::uint64_t charged = (std::uint64_t(3) << 32) + 5;
    const QByteArray fromWorker = WorkerFrames::Accepted{skipped, charged, true}.encode() +
                                  WorkerFrames::Ready{}.encode() +
                                  WorkerFrames::Refused{{WorkerFailureKind::xmlParse, "x left out"}}.encode() +
                                  WorkerFrames::Full{"y starts the next presentation"}.encode();
    for (qsizetype cut = 0; cut <= fromWorker.size(); ++cut) {
        WorkerFrameReader reader;
        const std::vector<WorkerFrame> frames = readPieces(reader, {fromWorker.left(cut), fromWorker.mid(cut)});
        ASSERT_EQ(frames.size(), 4u);
        const WorkerFrames::Accepted file = WorkerFrames::Accepted::read(frames[0].payload);
        EXPECT_EQ(file.skipList, skipped);
        EXPECT_EQ(file.chargedBytes, charged);
        EXPECT_TRUE(file.last);
        EXPECT_EQ(frames[1].kind, WorkerFrameKind::ready);
        const WorkerFrames::Failure failure = WorkerFrames::Refused::read(frames[2].payload);
        EXPECT_EQ(failure.kind, WorkerFailureKind::xmlParse);
        EXPECT_EQ(failure.reason, "x left out");
        EXPECT_EQ(WorkerFrames::Full::read(frames[3].payload).reason, "y starts the next presentation");
    }
    const QByteArray fromParent =
        WorkerFrames::FileBound{20}.encode() + WorkerFrames::AddFile::head("a.twx2", 2) + "PK" +
        WorkerFrames::AddSpooledFile{"b.twx2", (qint64(5) << 32) + 7, PresentationBounds::kMaxFileBytes}.encode() +
        WorkerFrames::Convert{}.encode();
    for (qsizetype cut = 0; cut <= fromParent.size(); ++cut) {
        ParentFrameReader reader;
        const std::vector<ParentFrame> frames = readPieces(reader, {fromParent.left(cut), fromParent.mid(cut)});
        ASSERT_EQ(frames.size(), 4u);
        EXPECT_EQ(WorkerFrames::FileBound::read(frames[0].payload).maxFiles, 20u);
        const WorkerFrames::AddFile file = WorkerFrames::AddFile::read(frames[1].payload);
        EXPECT_EQ(file.name, "a.twx2");
        EXPECT_EQ(file.bytes, "PK");
        const WorkerFrames::AddSpooledFile spooled = WorkerFrames::AddSpooledFile::read(frames[2].payload);
        EXPECT_EQ(spooled.name, "b.twx2");
        EXPECT_EQ(spooled.offset, (qint64(5) << 32) + 7);
        EXPECT_EQ(spooled.size, PresentationBounds::kMaxFileBytes);
        EXPECT_EQ(frames[3].kind, ParentFrameKind::convert);
    }
}

// Each kind's bytes as the other side, built apart, reads them: the kind, the payload's length,
// then its fields, numbers as 32 bits little-endian and texts after their length.
TEST(WorkerFrames, EachKindIsWrittenAsTheOtherSideReadsIt)
{
    const struct {
        QByteArray frame;
        const char* hex;
    } cases[] = {
        {WorkerFrames::AddFile::head("ab", 3), "01000000090000000200000061 62"},
        {WorkerFrames::Convert{}.encode(), "0200000000000000"},
        {WorkerFrames::AddSpooledFile{"b", (qint64(5) << 32) + 7, 9}.encode(),
         "03000000110000000100000062 070000000500000009000000"},
        {WorkerFrames::FileBound{20}.encode(), "040000000400000014000000"},
        {WorkerFrames::Ready{}.encode(), "1000000000000000"},
        {WorkerFrames::StartFailed{{WorkerFailureKind::twx2, "r"}}.encode(), "1100000009000000000000000100000072"},
        {WorkerFrames::Accepted{{{"p", {"e"}}}, (std::uint64_t(1) << 32) + 2, false}.encode(),
         "120000001e000000 02000000010000000000000001000000 0100000070 01000000 0100000065"},
        {WorkerFrames::Refused{{WorkerFailureKind::xmlParse, "r"}}.encode(), "1300000009000000010000000100000072"},
        {WorkerFrames::Presentation::head(3), "1400000003000000"},
        {WorkerFrames::ConvertFailed{{WorkerFailureKind::memory, "r"}}.encode(), "1500000009000000040000000100000072"},
        {WorkerFrames::Full{"f"}.encode(), "16000000050000000100000066"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(c.frame.toHex().toStdString(), QByteArray(c.hex).replace(" ", "").toStdString());
    }
}

// The reason a side gives as its reader refuses the bytes; empty when it takes them.
template <typename Kind>
std::string refusal(const QByteArray& bytes)
{
    FrameReader<Kind> reader;
    try {
        readPieces(reader, {bytes});
    } catch (const WorkerProtocolError& e) {
        return e.what();
    }
    return {};
}

// A frame is refused by its head, before its bytes are held: a kind of the other side's by name,
// as the side that reads it does not take it, a kind of neither, and a payload past its kind's
// bound.
TEST(WorkerFrames, AFrameOfAnotherKindOrTooLongBreaksTheStream)
{
    constexpr auto kind = [](auto each) { return static_cast<std::uint32_t>(each); };
    const char* const kLonger = "a message longer than its kind allows";
    const struct {
        const char* fault;
        QByteArray bytes;
        std::string byParent; // as the parent's reader refuses it
        std::string byWorker; // as the worker's reader refuses it
    } cases[] = {
        {"the parent's kind", head(kind(ParentFrameKind::addFile), 0),
         "a message of kind addFile (1), which this side does not take", ""},
        {"the worker's kind", WorkerFrames::Ready{}.encode(), "",
         "a message of kind ready (16), which this side does not take"},
        {"a kind of neither", head(99, 0), "a message of kind unknown (99), which this side does not take",
         "a message of kind unknown (99), which this side does not take"},
        {"a file's place past its bound", head(kind(ParentFrameKind::addSpooledFile), WorkerFrames::kMaxNameBytes + 17),
         "a message of kind addSpooledFile (3), which this side does not take", kLonger},
        {"a payload where its kind has none", head(kind(WorkerFrameKind::ready), 1), kLonger,
         "a message of kind ready (16), which this side does not take"},
        {"a skip list past its bound", head(kind(WorkerFrameKind::accepted), WorkerFrames::kMaxSkipListBytes + 1),
         kLonger, "a message of kind accepted (18), which this side does not take"},
        {"a presentation past its bound", head(kind(WorkerFrameKind::presentation), 0xffffffffU), kLonger,
         "a message of kind presentation (20), which this side does not take"},
        {"a second frame past its bound",
         WorkerFrames::Ready{}.encode() + head(kind(WorkerFrameKind::refused), WorkerFrames::kMaxReasonBytes + 9),
         kLonger, "a message of kind ready (16), which this side does not take"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(refusal<WorkerFrameKind>(c.bytes), c.byParent);
        EXPECT_EQ(refusal<ParentFrameKind>(c.bytes), c.byWorker);
    }
}

// A head that claims far more than follows (a worker that writes a presentation's head and
// stops) holds what came, not what it claims; a large frame that does come grows to its size.
TEST(WorkerFrames, AFramesBufferGrowsWithWhatArrivesNotWithWhatItsHeadClaims)
{
    WorkerFrameReader reader;
    const QByteArray claim = head(static_cast<std::uint32_t>(WorkerFrameKind::presentation), 500U * 1024 * 1024);
    EXPECT_TRUE(readPieces(reader, {claim, QByteArray(100, 'x')}).empty());
    EXPECT_LE(reader.heldBytes(), 2 * (claim.size() + 100));

    WorkerFrameReader whole;
    const QByteArray payload(3 * 1024 * 1024 + 5, 'p');
    std::vector<QByteArray> pieces{WorkerFrames::head(WorkerFrameKind::presentation, payload.size())};
    for (qsizetype at = 0; at < payload.size(); at += 4096)
        pieces.push_back(payload.mid(at, 4096));
    const std::vector<WorkerFrame> frames = readPieces(whole, pieces);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].payload, payload);
}

TEST(WorkerFrames, APayloadNotOfItsFormIsRefused)
{
    const QByteArray failure = WorkerFrames::Refused{{WorkerFailureKind::twx2, "reason"}}.encode().mid(8);
    const QByteArray skipped = WorkerFrames::Accepted{{{"page", {"<a/>"}}}, 1}.encode().mid(8);
    QByteArray unknownKind = failure;
    qToLittleEndian<std::uint32_t>(7, unknownKind.data());
    QByteArray countPastTheEnd = skipped;
    qToLittleEndian<std::uint32_t>(1000000, countPastTheEnd.data() + 12);
    EXPECT_THROW(WorkerFrames::Refused::read(failure.chopped(1)), WorkerProtocolError);
    EXPECT_THROW(WorkerFrames::Refused::read(failure + "x"), WorkerProtocolError);
    EXPECT_THROW(WorkerFrames::Refused::read(unknownKind), WorkerProtocolError);
    EXPECT_THROW(WorkerFrames::Accepted::read(skipped.chopped(1)), WorkerProtocolError);
    EXPECT_THROW(WorkerFrames::Accepted::read(countPastTheEnd), WorkerProtocolError);
    EXPECT_THROW(WorkerFrames::AddFile::read(QByteArray("\xff\xff\xff\x7f", 4)), WorkerProtocolError);
    const QByteArray spooled = WorkerFrames::AddSpooledFile{"b", 0, 1}.encode().mid(8);
    QByteArray pastTheFileBound = spooled;
    qToLittleEndian<std::uint32_t>(PresentationBounds::kMaxFileBytes + 1, pastTheFileBound.data() + spooled.size() - 4);
    QByteArray offsetPastRange = spooled;
    qToLittleEndian<std::uint32_t>(0x80000000U, offsetPastRange.data() + spooled.size() - 8);
    EXPECT_THROW(WorkerFrames::AddSpooledFile::read(spooled.chopped(1)), WorkerProtocolError);
    EXPECT_THROW(WorkerFrames::AddSpooledFile::read(spooled + "x"), WorkerProtocolError);
    EXPECT_THROW(WorkerFrames::AddSpooledFile::read(pastTheFileBound), WorkerProtocolError);
    EXPECT_THROW(WorkerFrames::AddSpooledFile::read(offsetPastRange), WorkerProtocolError);
}

} // namespace
