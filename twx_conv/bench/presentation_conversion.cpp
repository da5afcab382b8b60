/*
 * Runs benchmark conversions in two ways: a script host given one model JSON text, and the
 * application's converter given TWX2 files one at a time. On the converter path there is a current
 * converter and a spare that is already starting. When a file answers full or last, the held
 * presentation is written, the spare becomes current and another spare starts. Presentations
 * collect in the order they are written. Left-out files and worker memory peaks are tallied across
 * every converter used. prepare initialises the first converter, and convert initialises the
 * spares as it starts them.
 */
#include "presentation_conversion.h"

#include "presentation/pptxgenjs_script_host.h"
#include "twx_conv/exceptions.h"
#include "twx_conv/presentation_bounds.h"
#include "twx_conv/twx2_convert.h"
#include "worker/parent/worker_presentation_converter.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// Reads the whole file in one go; a file that cannot be opened throws runtime_error naming its
// path.
QByteArray readInput(const QString& path)
{
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return input.readAll();
}

class GeneratorConversion : public PresentationConversion {
public:
    // _assets is declared before _host, so it is constructed first and already exists when the
    // host is given it; reordering the two members would break that.
    explicit GeneratorConversion(const QString& assetFolder) : _assets(assetFolder), _host(getRuntime(), _assets) {}
    QCoro::Task<> prepare() override { return _host.init(); }

    QCoro::Task<std::vector<QByteArray>> convert(QStringList inputs) override
    {
        // Exactly one input is taken, so a successful run yields exactly one presentation.
        if (inputs.size() != 1)
            throw std::invalid_argument("the generator takes one model JSON");
        // The file's bytes go before the conversion starts.
        QString json = QString::fromUtf8(readInput(inputs.front()));
        auto converting = _host.convert(std::move(json));
        std::vector<QByteArray> presentations;
        presentations.push_back(co_await converting);
        co_return presentations;
    }

private:
    TextAssetReader _assets;
    PptxgenjsScriptHost _host;
};

class ConverterConversion : public PresentationConversion {
public:
    explicit ConverterConversion(const QString& assetFolder)
    {
        // The converter reads the scripts from the application's asset folder.
        qputenv("ZT_ASSET_DIR", assetFolder.toLocal8Bit());
        // Set before this converter is created, and it stays set for every spare that startNext
        // creates later in this process.
        _converter = Twx2Convert::createPresentationConverter();
    }

    QCoro::Task<> prepare() override
    {
        // With the file bound of 20, the 20th file is answered last and any file past it full.
        auto initializing = _converter->init(PresentationParam::init(PresentationBounds::kFilesPerPresentation));
        co_await initializing;
    }

    QCoro::Task<std::vector<QByteArray>> convert(QStringList inputs) override
    {
        std::vector<QByteArray> presentations;
        // Counts the files in the current converter that are not yet written; whatever is left
        // after the loop becomes one more presentation.
        int held = 0;
        for (const QString& file : inputs) {
            auto adding = add(file);
            std::optional<FileAnswer> answer = co_await adding;
            if (answer == FileAnswer::full) {
                // A full presentation is written and the file starts the next: it is read into
                // the next presentation's converter meanwhile, and the one after starts.
                Started successor = takeNext();
                startNext();
                auto again = addTo(*successor.converter, file);
                // A failed write is kept rather than thrown, so the add to the successor is still
                // awaited before the failure leaves this coroutine.
                std::exception_ptr failure;
                try {
                    auto writing = writeHeld(presentations, std::move(successor));
                    co_await writing;
                } catch (...) {
                    failure = std::current_exception();
                }
                answer = co_await again;
                if (failure)
                    std::rethrow_exception(failure);
                // The successor starts empty; the re-added file becomes its first when it went in.
                held = 0;
            }
            // Refused.
            if (!answer || *answer == FileAnswer::full)
                continue;
            ++held;
            // A last answer means the converter holds its bound, so it is written at once and the
            // next file goes to the spare.
            if (*answer == FileAnswer::last) {
                auto writing = writeHeld(presentations, takeNext());
                co_await writing;
                held = 0;
            }
        }
        // Example: files answered added, then full and added on the successor, write the first
        // file's presentation in the loop and leave held at 1, so a second one is written here.
        // When every file was refused, nothing was written and the empty converter still gives one
        // presentation of nothing.
        if (held > 0 || presentations.empty()) {
            auto converting = convertHeld(*_converter);
            presentations.push_back(co_await converting);
        }
        // A spare still starting is awaited so its start task does not outlive this call; the
        // spare itself stays in _next.
        if (_nextStarting)
            co_await *std::exchange(_nextStarting, std::nullopt);
        co_return presentations;
    }

    int filesLeftOut() const override { return _leftOut; }

    // Converters already written are destroyed, so their peaks live in _peakKiB; the current
    // converter is asked now.
    qint64 workerPeakResidentKiB() override { return std::max(_peakKiB, peakOf(*_converter)); }

private:
    // Only a worker-backed converter reports a peak; any other implementation counts as zero.
    static qint64 peakOf(PresentationConverterIF& converter)
    {
        auto* worker = dynamic_cast<WorkerPresentationConverter*>(&converter);
        return worker ? worker->peakWorkerResidentKiB() : 0;
    }

    // A converter and its start.
    struct Started {
        std::unique_ptr<PresentationConverterIF> converter;
        QCoro::Task<PresentationResult> starting;
    };

    // As the application does, the next presentation's converter starts as files come.
    void startNext()
    {
        // Does nothing while a spare exists, so repeated calls keep at most one spare.
        if (!_next) {
            _next = Twx2Convert::createPresentationConverter();
            _nextStarting = _next->init(PresentationParam::init(PresentationBounds::kFilesPerPresentation));
        }
    }

    Started takeNext()
    {
        // Makes sure a spare exists, then hands it over with its start task, leaving _next null
        // and _nextStarting empty for the next startNext.
        startNext();
        return {std::move(_next), std::move(*std::exchange(_nextStarting, std::nullopt))};
    }

    // What became of the file; nothing when it was refused, which is named on the error output.
    QCoro::Task<std::optional<FileAnswer>> add(const QString& file)
    {
        // The spare starts before this file is read, so its start overlaps the read.
        startNext();
        auto adding = addTo(*_converter, file);
        co_return co_await adding;
    }

    // file is taken by value so it stays in the coroutine frame while parsing is awaited. A full
    // answer prints its reason. A Twx2Exception is printed, counted as left out and answered with
    // nothing. Other exceptions pass through.
    QCoro::Task<std::optional<FileAnswer>> addTo(PresentationConverterIF& converter, QString file)
    {
        try {
            // Handed and named as the application hands a stored file: by its path, named by its
            // name alone.
            auto parsing =
                converter.parseTwx2FileFromBytes(PresentationParam::parseFromFile(file, QFileInfo(file).fileName()));
            const PresentationResult result = co_await parsing;
            if (result.answer == FileAnswer::full)
                std::fprintf(stderr, "%s\n", result.fullReason.c_str());
            co_return result.answer;
        } catch (const Twx2Exception& refused) {
            std::fprintf(stderr, "%s\n", refused.what());
            ++_leftOut;
        }
        co_return std::nullopt;
    }

    // The presentation of the files held; the successor takes over.
    QCoro::Task<> writeHeld(std::vector<QByteArray>& presentations, Started successor)
    {
        // The held converter moves into a local so it survives the awaits below; it is destroyed
        // only when this coroutine ends, after its peak is read.
        const std::unique_ptr<PresentationConverterIF> held = std::move(_converter);
        auto converting = convertHeld(*held);
        _converter = std::move(successor.converter);
        auto starting = std::move(successor.starting);
        // A conversion failure waits until the successor's start has been awaited, so that start
        // task is not abandoned.
        std::exception_ptr failure;
        try {
            presentations.push_back(co_await converting);
        } catch (...) {
            failure = std::current_exception();
        }
        _peakKiB = std::max(_peakKiB, peakOf(*held));
        co_await starting;
        if (failure)
            std::rethrow_exception(failure);
    }

    QCoro::Task<QByteArray> convertHeld(PresentationConverterIF& converter)
    {
        auto converting = converter.convert(PresentationParam::convert());
        PresentationResult result = co_await converting;
        // Files the conversion left out are named in its result, each once.
        for (const LeftOutFile& file : result.leftOut)
            std::fprintf(stderr, "%s left out: %s\n", file.name.c_str(), file.reason.c_str());
        // Joins the same tally as files refused while read, so filesLeftOut covers both.
        _leftOut += static_cast<int>(result.leftOut.size());
        co_return std::move(result.presentationData);
    }

    std::unique_ptr<PresentationConverterIF> _converter;
    // The next presentation's, and its start.
    std::unique_ptr<PresentationConverterIF> _next;
    std::optional<QCoro::Task<PresentationResult>> _nextStarting;
    qint64 _peakKiB = 0;
    int _leftOut = 0;
};

} // namespace

std::unique_ptr<PresentationConversion> makeGeneratorConversion(const QString& assetFolder)
{
    return std::make_unique<GeneratorConversion>(assetFolder);
}

std::unique_ptr<PresentationConversion> makeConverterConversion(const QString& assetFolder)
{
    return std::make_unique<ConverterConversion>(assetFolder);
}
