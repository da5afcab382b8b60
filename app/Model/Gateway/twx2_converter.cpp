#include "Model/Gateway/twx2_converter.h"

#include "twx_conv/presentation_converter.h"

namespace {

// The library loads in the background; a file added meanwhile waits inside the converter.
QCoro::Task<> loadLibrary(std::shared_ptr<PresentationConverter> converter)
{
    const PresentationParam noOptions;
    co_await converter->init(noOptions);
}

} // namespace

Twx2Converter::Twx2Converter(Logger logger, Factory factory)
    : _logger(std::move(logger)), _factory(std::move(factory))
{
}

void Twx2Converter::init()
{
    std::shared_ptr<PresentationConverter> fresh = _factory();
    if (!fresh)
        throw std::runtime_error("no presentation converter");
    _presConverter = fresh;
    _tasks.start(loadLibrary(std::move(fresh)), "Loading the presentation library");
}

std::shared_ptr<PresentationConverter> Twx2Converter::current() const
{
    if (!_presConverter)
        throw std::logic_error("the presentation converter is not initialised");
    return _presConverter;
}

QCoro::Task<> Twx2Converter::addSlide(QByteArray bytes)
{
    const std::shared_ptr<PresentationConverter> converter = current();
    const PresentationParam param = PresentationParam::parseFromBytes(bytes);
    co_await converter->parseTwx2FileFromBytes(param);
}

QCoro::Task<QByteArray> Twx2Converter::convertToPptx()
{
    const std::shared_ptr<PresentationConverter> converter = current();
    const PresentationParam param = PresentationParam::convert();
    const PresentationResult result = co_await converter->convert(param);
    co_return result.presentationData;
}
