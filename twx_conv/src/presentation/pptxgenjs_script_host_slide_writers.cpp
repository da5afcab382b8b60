#include "presentation/pptxgenjs_script_host_slide_writers.h"

#include "presentation/model_json_parts.h"

#include <QMap>

#include <algorithm>

namespace {

// A writer's part is written as a presentation of its own, whose slide parts the writer keeps;
// the script tells on this channel when it is done, written or not.
const QString kWriterChannel = QStringLiteral("twxwriter");
const QString kWritePartCall = QStringLiteral("Twx2Conv.writeGivenPart()");

} // namespace

const QString SlideWriters::kModelGlobal = QStringLiteral("__twxPresentationJson");

SlideWriters::SlideWriters(int most, MakeWriter makeWriter) : _most(most), _makeWriter(std::move(makeWriter)) {}

SlideWriters::MainPart SlideWriters::stage(PresentationBinaryData& slides, qsizetype firstBinaryData)
{
    const bool toWriters = _most > 0 && (slides.shapes >= kWriterShapes || _mainShapes >= kMainEngineShapes);
    if (!toWriters) {
        _staged.push_back({std::nullopt, slides.slides});
        _mainShapes += slides.shapes;
        return {std::move(slides.json), false};
    }
    // A writer's heap grows with the shapes it holds: a heavy file's slides are spread over the
    // writers in parts of about kWriterPartShapes shapes.
    const qsizetype partCount =
        std::max<qsizetype>(1, std::min((slides.shapes + kWriterPartShapes - 1) / kWriterPartShapes, slides.slides));
    const qsizetype slidesPerPart = (slides.slides + partCount - 1) / partCount;
    const QStringList parts = partCount > 1 ? modelJsonParts(slides.json, slidesPerPart) : QStringList{slides.json};
    qsizetype left = slides.slides;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const qsizetype partSlides = i + 1 < parts.size() ? slidesPerPart : left;
        left -= partSlides;
        const std::size_t writer = pickWriter();
        // Its slide parts are kept under its place among the parts staged.
        _writers[writer].runtime->queueScript(QueuedScript{.code = kWritePartCall,
                                                           .globalName = kModelGlobal,
                                                           .globalText = parts[i],
                                                           .binaryData = slides.binaryData,
                                                           .freshBinaryData = true,
                                                           .firstIndex = firstBinaryData,
                                                           .settles = true,
                                                           .part = static_cast<int>(_staged.size())});
        ++_writers[writer].waiting;
        _staged.push_back({writer, partSlides});
    }
    // The writers write the other objects.
    return {modelJsonPicturesOnly(slides.json), true};
}

// A writer loads its scripts while the main engine adds the file; one that fails to fails the
// write.
std::size_t SlideWriters::pickWriter()
{
    const auto idle = std::find_if(_writers.begin(), _writers.end(), [](const Writer& w) { return w.waiting == 0; });
    if (idle != _writers.end())
        return static_cast<std::size_t>(idle - _writers.begin());
    if (_writers.size() >= static_cast<std::size_t>(_most)) {
        const auto least = std::min_element(_writers.begin(), _writers.end(),
                                            [](const Writer& a, const Writer& b) { return a.waiting < b.waiting; });
        return static_cast<std::size_t>(least - _writers.begin());
    }
    const std::size_t index = _writers.size();
    _writers.push_back({_makeWriter(), 0});
    JavascriptRuntimeWrapper& writer = *_writers.back().runtime;
    writer.keepSlidePartsOnly();
    // The writers live only as long as this, and each handler as long as its writer.
    writer.onMessage(kWriterChannel, [this, index](const nlohmann::ordered_json&) {
        if (index < _writers.size() && _writers[index].waiting > 0)
            --_writers[index].waiting;
    });
    return index;
}

void SlideWriters::clear()
{
    _staged.clear();
    _mainShapes = 0;
    // Each closes as it goes, and ends on its own thread.
    _writers.clear();
}

QCoro::Task<SlideWriters::Spliced> SlideWriters::take(std::function<std::chrono::milliseconds()> remaining)
{
    Spliced slides;
    QMap<int, QStringList> written;
    for (const Writer& writer : _writers) {
        auto taking = writer.runtime->takeQueuedFailure(remaining());
        slides.failure = co_await taking;
        if (slides.failure)
            break;
        auto parts = writer.runtime->takeSlideParts();
        written.insert(co_await parts);
    }
    const std::vector<StagedPart> staged = std::move(_staged);
    // Their heaps go before the archive is written.
    clear();
    if (slides.failure)
        co_return slides;
    for (std::size_t part = 0; part < staged.size(); ++part) {
        if (!staged[part].writer) {
            // Null parts: the main engine's own.
            slides.parts.resize(slides.parts.size() + staged[part].slides);
            continue;
        }
        const QStringList parts = written.take(static_cast<int>(part));
        if (parts.size() != staged[part].slides) {
            slides.failure = QStringLiteral("A slide writer wrote %1 slide parts for staged part %2 of %3 slides.")
                                 .arg(parts.size())
                                 .arg(part + 1)
                                 .arg(staged[part].slides);
            co_return slides;
        }
        slides.parts += parts;
    }
    co_return slides;
}
