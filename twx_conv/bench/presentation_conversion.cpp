#include "presentation_conversion.h"

#include "presentation/pptxgenjs_script_host.h"
#include "twx_conv/exceptions.h"
#include "twx_conv/twx2_convert.h"
#include "worker/worker_presentation_converter.h"

#include <QFile>

#include <cstdio>
#include <stdexcept>

namespace {

QByteArray readInput(const QString& path)
{
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return input.readAll();
}

class GeneratorConversion : public PresentationConversion {
public:
    explicit GeneratorConversion(const QString& assetFolder) : _assets(assetFolder), _host(getRuntime(), _assets) {}
    QCoro::Task<> prepare() override { return _host.init(); }

    QCoro::Task<QByteArray> convert(QStringList inputs) override
    {
        if (inputs.size() != 1)
            throw std::invalid_argument("the generator takes one model JSON");
        // The file's bytes go before the conversion starts.
        QString json = QString::fromUtf8(readInput(inputs.front()));
        return _host.convert(std::move(json));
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
        _converter = Twx2Convert::createPresentationConverter();
    }

    QCoro::Task<> prepare() override
    {
        auto initializing = _converter->init(PresentationParam::convert());
        co_await initializing;
    }

    QCoro::Task<QByteArray> convert(QStringList inputs) override
    {
        for (const QString& file : inputs) {
            try {
                auto parsing = _converter->parseTwx2FileFromBytes(PresentationParam::parseFromBytes(readInput(file)));
                co_await parsing;
            } catch (const Twx2Exception& refused) {
                std::fprintf(stderr, "%s\n", refused.what());
            }
        }
        auto converting = _converter->convert(PresentationParam::convert());
        PresentationResult result = co_await converting;
        co_return std::move(result.presentationData);
    }

    qint64 workerPeakResidentKiB() override
    {
        auto* worker = dynamic_cast<WorkerPresentationConverter*>(_converter.get());
        return worker ? worker->peakWorkerResidentKiB() : 0;
    }

private:
    std::unique_ptr<PresentationConverterIF> _converter;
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
