#include "twx_conv/presentation_converter.h"

#include "common/log.h"
#include "common/worker_task.h"
#include "presentation/decode_slots.h"
#include "presentation/picture_checks.h"
#include "presentation/picture_cuts.h"
#include "presentation/picture_uris.h"
#include "presentation/pptxgenjs_library.h"
#include "presentation/slide_builder.h"
#include "presentation/staged_slides.h"
#include "twx2/twx2_budget.h"
#include "twx2/twx2_container.h"
#include "twx2/zip_archive.h"
#include "twx_conv/exceptions.h"

#include <new>

namespace {
using Json = nlohmann::ordered_json;
}

struct PresentationConverter::FileRead {
    Twx2Container container;
    Twx2Budget budget;
    PictureCuts::Batch cuts;
};

std::unique_ptr<PresentationConverter> PresentationConverter::create(std::unique_ptr<PptxgenjsScriptHostIF> scriptHost)
{
    Log::config();
    auto library = std::make_unique<PptxgenjsLibrary>(std::move(scriptHost));
    const std::string libraryText = library->toString();
    auto converter = std::make_unique<PresentationConverter>(std::move(library));
    Log::info("Set conversion library. (" + libraryText + ")");
    return converter;
}

PresentationConverter::PresentationConverter(std::unique_ptr<PptxgenjsLibrary> library)
    : _library(std::move(library)),
      _budget(std::make_unique<Twx2Budget>()),
      _decodeSlots(std::make_shared<DecodeSlots>()),
      _pictureChecks(std::make_unique<PictureChecks>(PictureChecks::Decoder(), _decodeSlots)),
      _cuts(std::make_unique<PictureCuts>(_decodeSlots)),
      _staged(std::make_unique<StagedSlides>(*_library, *_cuts))
{
    // One file or one model at a time.
    _worker.setMaxThreadCount(1);
}

PresentationConverter::~PresentationConverter()
{
    // A conversion waiting for the picture checks waits no more for those still queued; it ends
    // with ConverterClosedError as the context goes.
    _pictureChecks->close();
    _worker.clear();
    _worker.waitForDone();
}

QCoro::Task<PresentationResult> PresentationConverter::init(PresentationParam)
{
    Log::debug("Library initialization start.");
    try {
        co_await _library->init();
    } catch (const ConverterClosedError&) {
        throw;
    } catch (const std::exception& e) {
        // Scripts that do not load, or an asset that cannot be read.
        Log::error("Failed to open library.", &e);
        throw Twx2Exception(std::string("Failed to open library: ") + e.what());
    }
    Log::debug("Library initialization done.");
    co_return PresentationResult::init();
}

QCoro::Task<PresentationResult> PresentationConverter::parseTwx2FileFromBytes(PresentationParam param)
{
    const QByteArray bytes = param.bytes.value_or(QByteArray());
    ++_filesHanded;
    // Named, as the files before it are written and it is not.
    const std::string file = param.filename ? param.filename->toStdString()
                                            : "File " + std::to_string(_filesHanded) + " of the presentation";
    Log::debug("Add TWX2 file from binary.", [&] { return Json{{"size", bytes.size()}}; });
    try {
        auto reading = onWorker(_worker, _context, [this, bytes] { return readFile(bytes); });
        FileRead read = co_await reading;
        for (auto& [picture, fault] : read.cuts.decoded)
            _pictureChecks->known(picture, std::move(fault));
        _cuts->add(std::move(read.cuts));
        auto skipList = read.container.getSkipList();
        // Built off the caller's thread; handed over only once the file is kept.
        auto building = onWorker(_worker, _context, [this, &read] {
            buildingSlides(read.container);
            return _staged->build(read.container);
        });
        std::optional<PresentationBinaryData> slides = co_await building;
        try {
            _containers.push_back(std::move(read.container));
        } catch (...) {
            _staged->stop();
            throw;
        }
        *_budget = std::move(read.budget);
        _pictureChecks->start(_containers.size() - 1, _containers.back());
        if (slides)
            _staged->add(std::move(*slides));
        co_return PresentationResult::parse(std::move(skipList));
    } catch (const ConverterClosedError&) {
        throw;
    } catch (const std::exception& e) {
        // Whatever ends one file (a refusal, malformed XML, too little memory, a failure while
        // its slides are built) ends that file alone: the files before it stay and later ones
        // are read.
        const std::string reason = dynamic_cast<const std::bad_alloc*>(&e)
                                       ? std::string("not enough memory to read it (") + e.what() + ")"
                                       : std::string(e.what());
        Log::error(
            "Failed to parse TWX2 file.",
            [&] {
                return Json{{"file", file}};
            },
            &e);
        throw Twx2Exception(file + " left out: " + reason);
    }
}

PresentationConverter::FileRead PresentationConverter::readFile(const QByteArray& bytes)
{
    // Charged to a copy: a refused file leaves the presentation's budget as it was.
    FileRead read{{}, *_budget, {}};
    read.container = parseContainer(bytes, read.budget);
    read.cuts = _cuts->prepare(read.container, read.budget, *_budget);
    return read;
}

Twx2Container PresentationConverter::parseContainer(const QByteArray& bytes, Twx2Budget& budget) const
{
    std::optional<Length> referenceWidth;
    std::optional<Length> referenceHeight;
    for (const Twx2Container& held : _containers) {
        if (!held.pages.empty()) {
            referenceWidth = held.pages.front().svg.width;
            referenceHeight = held.pages.front().svg.height;
            break;
        }
    }
    Twx2Container container;
    try {
        // Entries are uncompressed as they are read.
        const ZipArchive archive = ZipArchive::decode(bytes, budget);
        container = Twx2Container::fromArchive(archive, referenceWidth, referenceHeight, budget).checkImage(budget);
    } catch (const ZipArchiveError& e) {
        Log::warn(e.what());
        throw Twx2Exception(std::string("Not a readable ZIP archive: ") + e.what());
    }
    // A file without pages would add nothing but could make an empty presentation due.
    if (container.pages.empty())
        throw Twx2Exception("The file holds no page.");
    return container;
}

QCoro::Task<bool> PresentationConverter::stageAgain()
{
    _staged = std::make_unique<StagedSlides>(*_library, *_cuts);
    for (const Twx2Container& container : _containers) {
        auto building = onWorker(_worker, _context, [this, &container] { return _staged->build(container); });
        std::optional<PresentationBinaryData> slides = co_await building;
        if (!slides)
            break;
        _staged->add(std::move(*slides));
    }
    const bool holds = _staged->holds(_containers.size());
    // Staged slides serve one conversion.
    _staged->stop();
    co_return holds;
}

QCoro::Task<PresentationResult> PresentationConverter::convert(PresentationParam)
{
    try {
        auto writing = write();
        QByteArray bytes = co_await writing;
        co_return PresentationResult::convert(std::move(bytes));
    } catch (const ConverterClosedError&) {
        throw;
    } catch (const LibraryInitializeException& e) {
        Log::error("Failed to open library.", &e);
        throw Twx2Exception(std::string("Failed to open library: ") + e.what());
    } catch (const std::exception& e) {
        // The generator failed, or the model could not be built or written (content the model
        // refuses, too little memory): the presentation is not made, the files stay.
        Log::error("Failed to output presentation file.", &e);
        const std::string reason = dynamic_cast<const std::bad_alloc*>(&e)
                                       ? std::string("not enough memory (") + e.what() + ")"
                                       : std::string(e.what());
        throw Twx2Exception("Failed to output presentation file: " + reason);
    }
}

QCoro::Task<QByteArray> PresentationConverter::write()
{
    bool staged = _staged->holds(_containers.size());
    _staged->stop();
    auto checking = onWorker(_worker, _context, [this] { _pictureChecks->wait(); });
    co_await checking;
    if (_pictureChecks->apply(_containers) || !staged) {
        try {
            auto staging = stageAgain();
            staged = co_await staging;
        } catch (const ConverterClosedError&) {
            // The converter is going: nothing of it may be used any more.
            throw;
        } catch (const std::exception& e) {
            Log::warn("Slides not staged again; writing the whole model.", [&] {
                return Log::Data{{"reason", e.what()}};
            });
            staged = false;
        }
    }
    if (staged) {
        try {
            auto writing = _staged->write();
            QByteArray bytes = co_await writing;
            co_return bytes;
        } catch (const LibraryProcessException& e) {
            Log::warn("Staged slides not written; writing the whole model.", [&] {
                return Log::Data{{"reason", e.what()}};
            });
        }
    }
    // Building and writing the model raise UnsupportedContentError and JsonWriteError. The
    // background cut-outs were made as the files were read.
    auto building = onWorker(_worker, _context, [this] {
        PictureUris pictures(*_cuts);
        return PptxgenjsLibrary::toGeneratorInput(SlideBuilder::toPresentation(_containers, pictures));
    });
    PresentationBinaryData input = co_await building;
    auto converting = _library->convert(std::move(input));
    QByteArray bytes = co_await converting;
    co_return bytes;
}
