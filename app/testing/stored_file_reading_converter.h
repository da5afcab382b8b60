#pragma once

#include "twx_conv/presentation_converter_if.h"

#include <QFile>

#include <memory>

// The in-process converter of the tests takes a file's bytes; the application hands its
// converter a stored file's path. This reads the file and hands on its bytes.
class StoredFileReadingConverter : public PresentationConverterIF {
public:
    explicit StoredFileReadingConverter(std::unique_ptr<PresentationConverterIF> converter)
        : _converter(std::move(converter))
    {
    }

    QCoro::Task<PresentationResult> init(PresentationParam param) override { return _converter->init(param); }
    QCoro::Task<PresentationResult> parseTwx2FileFromBytes(PresentationParam param) override
    {
        if (param.path) {
            QFile file(*param.path);
            param.bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            param.path.reset();
        }
        return _converter->parseTwx2FileFromBytes(param);
    }
    QCoro::Task<PresentationResult> convert(PresentationParam param) override { return _converter->convert(param); }

private:
    std::unique_ptr<PresentationConverterIF> _converter;
};
