#include "twx_conv/presentation_converter.h"

#include "common/log.h"
#include "common/pool_task.h"
#include "presentation/decode_slots.h"
#include "presentation/picture_checks.h"
#include "presentation/picture_cuts.h"
#include "presentation/picture_uris.h"
#include "presentation/pptxgenjs_library.h"
#include "presentation/retirement.h"
#include "presentation/slide_builder.h"
#include "presentation/staged_slides.h"
#include "twx2/twx2_budget.h"
#include "twx2/twx2_container.h"
#include "twx2/twx2_limits.h"
#include "twx2/zip_archive.h"
#include "twx_conv/exceptions.h"

#include <QThreadPool>

#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
using Json = nlohmann::ordered_json;
}

struct FileRead {
    Twx2Container container;
    Twx2Budget budget;
    PictureCuts::Batch cuts;
    // What the file's pages leave out: the elements they cannot hold and the backgrounds of which
    // nothing shows.
    std::map<std::string, std::vector<std::string>> skipList;
};

struct PresentationConverter::Parts {
    explicit Parts(PictureChecks::Decoder decoder)
        : decodeSlots(std::make_shared<DecodeSlots>()),
          pictureChecks(std::make_unique<PictureChecks>(std::move(decoder), decodeSlots)),
          cuts(std::make_unique<PictureCuts>(decodeSlots))
    {
        // One file or one model at a time.
        pool.setMaxThreadCount(1);
    }
    // The work still queued is dropped; the work running ends first, as it uses what is here.
    ~Parts()
    {
        pool.clear();
        pool.waitForDone();
    }

    // On a pool thread: the file read and its background cut-outs made, charged to a copy
    // of the budget.
    FileRead readFile(const QByteArray& bytes);
    Twx2Container parseContainer(const QByteArray& bytes, Twx2Budget& budget) const;

    std::vector<Twx2Container> containers;
    Twx2Budget budget; // what the accepted files use together
    // Shared by the checks and the cut-outs, which decode pictures at the same time.
    std::shared_ptr<DecodeSlots> decodeSlots;
    std::unique_ptr<PictureChecks> pictureChecks;
    std::unique_ptr<PictureCuts> cuts;
    // The slides of the files so far, built by the engine while later files are read.
    std::unique_ptr<StagedSlides> staged;
    QThreadPool pool;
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

PresentationConverter::PresentationConverter(std::unique_ptr<PptxgenjsLibrary> library, PictureCheck checkPicture)
    : _library(std::move(library)), _parts(std::make_shared<Parts>(std::move(checkPicture)))
{
    _parts->staged = std::make_unique<StagedSlides>(*_library, *_parts->cuts);
}

PresentationConverter::~PresentationConverter()
{
    // A conversion waiting for the picture checks waits no more for those still queued; it ends
    // with ConverterClosedError as the context goes. The work still running (a file read, a
    // model built) holds the parts it uses and ends on a thread of its own; the staged slides go
    // before the library they name.
    _parts->pictureChecks->close();
    _parts->pool.clear();
    Retirement::finish([parts = std::move(_parts)] { parts->pool.waitForDone(); });
}

const std::vector<Twx2Container>& PresentationConverter::containers() const
{
    return _parts->containers;
}

const PictureChecks& PresentationConverter::pictureChecks() const
{
    return *_parts->pictureChecks;
}

const PictureCuts& PresentationConverter::pictureCuts() const
{
    return *_parts->cuts;
}

void PresentationConverter::limitFiles(std::size_t maxFiles)
{
    _maxFiles = maxFiles;
}

QCoro::Task<PresentationResult> PresentationConverter::init(PresentationParam param)
{
    if (param.maxFiles)
        limitFiles(static_cast<std::size_t>(std::max(*param.maxFiles, 1)));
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
    // The worker's converter reads stored files; this one, inside the worker, takes their bytes.
    if (param.path)
        throw std::invalid_argument("the converter takes a file's bytes, not its path");
    const QByteArray bytes = param.bytes.value_or(QByteArray());
    ++_filesHanded;
    // Named, as the files before it are written and it is not.
    const std::string file = param.filename ? param.filename->toStdString()
                                            : "File " + std::to_string(_filesHanded) + " of the presentation";
    Log::debug("Add TWX2 file from binary.", [&] { return Json{{"size", bytes.size()}}; });
    if (_parts->containers.size() >= _maxFiles)
        co_return PresentationResult::full(file + " starts the next presentation: the presentation holds " +
                                           std::to_string(_maxFiles) + " files");
    // The place the file takes once kept, where its picture checks are started; whether it waits
    // for them.
    const std::size_t index = _parts->containers.size();
    bool waits = false;
    std::exception_ptr failure;
    try {
        // The work owns what it touches: the converter may go while it runs.
        auto reading = onPool(_parts->pool, _context,
                              [parts = _parts, bytes] { return std::make_shared<FileRead>(parts->readFile(bytes)); });
        const std::shared_ptr<FileRead> read = co_await reading;
        for (auto& [picture, fault] : read->cuts.decoded)
            _parts->pictureChecks->known(picture, std::move(fault));
        _parts->cuts->add(std::move(read->cuts));
        auto skipList = std::move(read->skipList);
        // The file's pictures are checked while its slides are staged, in the room its slides leave.
        _parts->decodeSlots->holdForEngine(read->budget.heldAtWritingBytes);
        waits = _parts->pictureChecks->start(index, read->container) >= Twx2Limits::kMaxCheckedPastAnswerBytes;
        buildingSlides(read->container);
        // Built off the caller's thread; handed over only once the file is kept.
        auto building =
            onPool(_parts->pool, _context, [parts = _parts, read] { return parts->staged->build(read->container); });
        std::optional<PresentationBinaryData> slides = co_await building;
        // The file is answered once its pictures are checked, when they take much: the memory they
        // take is its own, not that of a later file, and a picture that does not decode is known
        // by then.
        if (waits) {
            auto checked =
                onPool(_parts->pool, _context, [parts = _parts, index] { parts->pictureChecks->wait(index); });
            co_await checked;
        }
        try {
            _parts->containers.push_back(std::move(read->container));
        } catch (...) {
            _parts->staged->stop();
            throw;
        }
        const std::uint64_t charged = read->budget.heldAtWritingBytes - _parts->budget.heldAtWritingBytes;
        _parts->budget = std::move(read->budget);
        if (slides)
            _parts->staged->add(std::move(*slides));
        co_return PresentationResult::parse(std::move(skipList), charged,
                                            _parts->containers.size() >= _maxFiles ? FileAnswer::last
                                                                                   : FileAnswer::added);
    } catch (const ConverterClosedError&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    _parts->decodeSlots->holdForEngine(_parts->budget.heldAtWritingBytes);
    if (waits) {
        // A file left out is answered once its checks are over too.
        auto checked = onPool(_parts->pool, _context, [parts = _parts, index] { parts->pictureChecks->wait(index); });
        co_await checked;
    }
    _parts->pictureChecks->forget(index);
    // The one exception kept inside: the budget's refusal, answered here as full.
    std::string fullBound;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        // A file past what the files before it left of a bound they share may fit a presentation
        // of its own; in an empty one it is past the bound alone, and refused as any other.
        const auto* full = dynamic_cast<const BudgetRefusal*>(&e);
        if (!full || _parts->containers.empty()) {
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
        fullBound = full->bound();
    }
    Log::warn("The presentation is full; the file starts the next one.", [&] {
        return Json{{"file", file}, {"bound", fullBound}};
    });
    co_return PresentationResult::full(file + " starts the next presentation: " + fullBound);
}

FileRead PresentationConverter::Parts::readFile(const QByteArray& bytes)
{
    // Charged to a copy: a refused file leaves the presentation's budget as it was.
    FileRead read{{}, budget, {}, {}};
    read.budget.fileDecodeWork = Twx2Limits::fileDecodeWork(static_cast<std::uint64_t>(bytes.size()));
    read.container = parseContainer(bytes, read.budget);
    // Every picture step the file makes is charged before any runs.
    PictureChecks::charge(read.container, read.budget, budget);
    read.cuts = cuts->prepare(read.container, read.budget, budget);
    read.skipList = read.container.getSkipList();
    // The slides leave these out as they are built; a picture that the checks leave out later
    // is listed with its file's pages then.
    for (const auto& [page, background] : read.cuts.leftOut)
        read.skipList[read.container.pages[page].filename].push_back(background->xmlString);
    return read;
}

Twx2Container PresentationConverter::Parts::parseContainer(const QByteArray& bytes, Twx2Budget& budget) const
{
    std::optional<Length> referenceWidth;
    std::optional<Length> referenceHeight;
    for (const Twx2Container& held : containers) {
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
    _parts->staged = std::make_unique<StagedSlides>(*_library, *_parts->cuts);
    for (const Twx2Container& container : _parts->containers) {
        auto building =
            onPool(_parts->pool, _context, [parts = _parts, &container] { return parts->staged->build(container); });
        std::optional<PresentationBinaryData> slides = co_await building;
        if (!slides)
            break;
        _parts->staged->add(std::move(*slides));
    }
    const bool holds = _parts->staged->holds(_parts->containers.size());
    // Staged slides serve one conversion.
    _parts->staged->stop();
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
    bool staged = _parts->staged->holds(_parts->containers.size());
    _parts->staged->stop();
    // The staged slides are written while the last pictures are checked: a picture that the
    // checks leave out is rare, and the presentation is then written again without it. The
    // write is awaited whatever comes of the checks.
    std::optional<QCoro::Task<QByteArray>> writingAhead;
    if (staged)
        writingAhead.emplace(_parts->staged->write());
    std::exception_ptr checkFailure;
    try {
        auto checking = onPool(_parts->pool, _context, [parts = _parts] { parts->pictureChecks->wait(); });
        co_await checking;
    } catch (...) {
        checkFailure = std::current_exception();
    }
    std::optional<QByteArray> written;
    std::exception_ptr writeFailure;
    if (writingAhead) {
        try {
            written = co_await *writingAhead;
        } catch (const ConverterClosedError&) {
            // The converter is going: nothing of it may be used any more.
            throw;
        } catch (...) {
            writeFailure = std::current_exception();
        }
    }
    if (checkFailure)
        std::rethrow_exception(checkFailure);
    const auto notWritten = [](const LibraryProcessException& e) {
        Log::warn("Staged slides not written; writing the whole model.", [&] {
            return Log::Data{{"reason", e.what()}};
        });
    };
    const bool leftOut = _parts->pictureChecks->apply(_parts->containers);
    if (written && !leftOut)
        co_return std::move(*written);
    if (writeFailure && !leftOut) {
        try {
            std::rethrow_exception(writeFailure);
        } catch (const LibraryProcessException& e) {
            notWritten(e);
        }
        staged = false;
    } else if (leftOut || !staged) {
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
            auto writing = _parts->staged->write();
            QByteArray bytes = co_await writing;
            co_return bytes;
        } catch (const LibraryProcessException& e) {
            notWritten(e);
        }
    }
    // Building and writing the model raise UnsupportedContentError and JsonWriteError. The
    // background cut-outs were made as the files were read.
    auto building = onPool(_parts->pool, _context, [parts = _parts] {
        PictureUris pictures(*parts->cuts);
        return PptxgenjsLibrary::toGeneratorInput(SlideBuilder::toPresentation(parts->containers, pictures));
    });
    PresentationBinaryData input = co_await building;
    auto converting = _library->convert(std::move(input));
    QByteArray bytes = co_await converting;
    co_return bytes;
}
