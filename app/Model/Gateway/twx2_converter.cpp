#include "Model/Gateway/twx2_converter.h"

#include "twx_conv/exceptions.h"
#include "twx_conv/presentation_converter_if.h"

#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// The library loads in the background; a file added meanwhile waits inside the converter. The
// converter is not held here: when it goes, it ends this loading on the spot.
QCoro::Task<> loadLibrary(PresentationConverterIF& converter, int maxFiles)
{
    try {
        auto loading = converter.init(PresentationParam::init(maxFiles));
        co_await loading;
    } catch (const ConverterClosedError&) {
        // Replaced, or the application exits, before the library was up: it is not needed.
    }
}

Twx2Added::Kind kindOf(FileAnswer answer)
{
    switch (answer) {
    case FileAnswer::added: return Twx2Added::Kind::added;
    case FileAnswer::last: return Twx2Added::Kind::last;
    case FileAnswer::full: break;
    }
    return Twx2Added::Kind::full;
}

// The converter's answer to a stored file, handed over by its path.
QCoro::Task<Twx2Added> read(PresentationConverterIF& converter, QString path, QString filename)
{
    std::optional<QString> name;
    if (!filename.isEmpty())
        name = filename;
    const PresentationParam param = PresentationParam::parseFromFile(path, name);
    try {
        auto parsing = converter.parseTwx2FileFromBytes(param);
        const PresentationResult result = co_await parsing;
        co_return Twx2Added{kindOf(result.answer), result.fullReason};
    } catch (const ConverterClosedError&) {
        throw;
    } catch (const std::exception& e) {
        // The converter's refusal names the file and why.
        co_return Twx2Added{Twx2Added::Kind::leftOut, e.what()};
    }
}

} // namespace

Twx2Converter::Twx2Converter(Logger logger, Factory factory) : _logger(std::move(logger)), _factory(std::move(factory))
{
}

std::shared_ptr<PresentationConverterIF> Twx2Converter::start(int maxFiles)
{
    std::shared_ptr<PresentationConverterIF> fresh = _factory();
    if (!fresh)
        throw std::runtime_error("no presentation converter");
    _tasks.start(loadLibrary(*fresh, maxFiles), "Loading the presentation library");
    return fresh;
}

void Twx2Converter::init(int maxFiles)
{
    if (maxFiles != _maxFiles) {
        // Made for another bound: neither the next converter nor a file read ahead is of use.
        _next.reset();
        _ahead.reset();
    }
    if (_ahead)
        _presConverter = _ahead->converter;
    else if (_next)
        _presConverter = std::exchange(_next, {});
    else
        _presConverter = start(maxFiles);
    _maxFiles = maxFiles;
}

std::shared_ptr<PresentationConverterIF> Twx2Converter::current() const
{
    if (!_presConverter)
        throw std::logic_error("the presentation converter is not initialised");
    return _presConverter;
}

void Twx2Converter::startNext()
{
    if (_next)
        return;
    try {
        _next = start(_maxFiles);
    } catch (const std::exception& e) {
        // The next presentation makes its own when it comes.
        _logger.error(std::string("The next presentation's converter cannot be made yet: ") + e.what());
    }
}

QCoro::Task<> Twx2Converter::readAhead(std::shared_ptr<ReadAheadOutcome> outcome, PresentationConverterIF& converter,
                                       QString path, QString filename)
{
    try {
        auto reading = read(converter, std::move(path), std::move(filename));
        outcome->answer = co_await reading;
    } catch (...) {
        outcome->failure = std::current_exception();
    }
    outcome->done.set();
}

QCoro::Task<Twx2Added> Twx2Converter::addSlide(QString path, QString filename)
{
    std::shared_ptr<PresentationConverterIF> converter = current();
    if (_ahead && _ahead->converter == converter) {
        const ReadAhead ahead = *std::exchange(_ahead, std::nullopt);
        if (ahead.path == path && ahead.filename == filename) {
            auto waiting = ahead.outcome->done.wait();
            co_await waiting;
            if (ahead.outcome->failure)
                std::rethrow_exception(ahead.outcome->failure);
            co_return ahead.outcome->answer;
        }
        // Another file comes first: the converter holding the file read ahead is not this
        // presentation's.
        try {
            _presConverter = converter = start(_maxFiles);
        } catch (const std::exception& e) {
            co_return Twx2Added{Twx2Added::Kind::leftOut,
                                filename.toStdString() + " left out: no converter could be made: " + e.what()};
        }
    }
    startNext();
    auto reading = read(*converter, path, filename);
    Twx2Added added = co_await reading;
    // A file that does not fit starts the next presentation: it is read into the next converter
    // now, while this presentation is written, and the one after that starts.
    if (added.kind == Twx2Added::Kind::full && _next && !_ahead && converter == _presConverter) {
        _ahead = ReadAhead{path, filename, std::exchange(_next, {}), std::make_shared<ReadAheadOutcome>()};
        _tasks.start(readAhead(_ahead->outcome, *_ahead->converter, path, filename),
                     "Reading ahead the file that starts the next presentation");
        startNext();
    }
    co_return added;
}

QCoro::Task<Twx2Presentation> Twx2Converter::convertToPptx()
{
    const std::shared_ptr<PresentationConverterIF> converter = current();
    const PresentationParam param = PresentationParam::convert();
    PresentationResult result = co_await converter->convert(param);
    Twx2Presentation written{std::move(result.presentationData), {}};
    for (LeftOutFile& file : result.leftOut)
        written.leftOut.push_back({std::move(file.name), std::move(file.reason)});
    co_return written;
}
