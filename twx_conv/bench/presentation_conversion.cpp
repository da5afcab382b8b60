#include "presentation_conversion.h"

#include "presentation/pptxgenjs_script_host.h"

namespace {

class GeneratorConversion : public PresentationConversion {
public:
    explicit GeneratorConversion(const QString& assetFolder)
        : m_assets(assetFolder), m_host(getRuntime(), m_assets)
    {
    }
    QCoro::Task<> prepare() override { return m_host.init(); }
    QCoro::Task<QByteArray> convert(QString input) override { return m_host.convert(std::move(input)); }

private:
    TextAssetReader m_assets;
    PptxgenjsScriptHost m_host;
};

} // namespace

std::unique_ptr<PresentationConversion> makeGeneratorConversion(const QString& assetFolder)
{
    return std::make_unique<GeneratorConversion>(assetFolder);
}
