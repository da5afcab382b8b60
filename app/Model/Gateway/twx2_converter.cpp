#include "Model/Gateway/twx2_converter.h"

#include "twx_conv/exceptions.h"
#include "twx_conv/presentation_converter_if.h"

namespace {

// The library loads in the background; a file added meanwhile waits inside the converter. The
// converter is not held here: when it goes, it ends this loading on the spot.
QCoro::Task<> loadLibrary(PresentationConverterIF& converter)
{
    const PresentationParam noOptions;
    try {
        auto loading = converter.init(noOptions);
        co_await loading;
    } catch (const ConverterClosedError&) {
        // Replaced, or the application exits, before the library was up: it is not needed.
    }
}

} // namespace

Twx2Converter::Twx2Converter(Logger logger, Factory factory) : _logger(std::move(logger)), _factory(std::move(factory))
{
}

void Twx2Converter::init()
{
    std::shared_ptr<PresentationConverterIF> fresh = _factory();
    if (!fresh)
        throw std::runtime_error("no presentation converter");
    _presConverter = fresh;
    _tasks.start(loadLibrary(*fresh), "Loading the presentation library");
}

std::shared_ptr<PresentationConverterIF> Twx2Converter::current() const
{
    if (!_presConverter)
        throw std::logic_error("the presentation converter is not initialised");
    return _presConverter;
}

QCoro::Task<> Twx2Converter::addSlide(QByteArray bytes, QString filename)
{
    const std::shared_ptr<PresentationConverterIF> converter = current();
    std::optional<QString> name;
    if (!filename.isEmpty())
        name = filename;
    const PresentationParam param = PresentationParam::parseFromBytes(bytes, name);
    try {
        auto parsing = converter->parseTwx2FileFromBytes(param);
        co_await parsing;
    } catch (const PresentationFullError& e) {
        throw PresentationFullException(e.what());
    }
}

QCoro::Task<QByteArray> Twx2Converter::convertToPptx()
{
    const std::shared_ptr<PresentationConverterIF> converter = current();
    const PresentationParam param = PresentationParam::convert();
    const PresentationResult result = co_await converter->convert(param);
    co_return result.presentationData;
}
