/*
 * Parses each TWX2 file's bytes with the presentation converter, waiting for one to finish before
 * starting the next. It then turns the converter's containers into the presentation library's
 * model and returns that model as compact JSON. The script host does nothing, because only parsing
 * runs here.
 */
#include "bench_model.h"

#include "common/json_text.h"
#include "presentation/pptxgenjs_library.h"
#include "twx_conv/presentation_converter.h"
#include "twx_conv/pptxgenjs_script_host_if.h"
#include "wait_for_task.h"

namespace {

// Parsing needs no generator.
class NoScriptHost : public PptxgenjsScriptHostIF {
public:
    QCoro::Task<> init() override { co_return; }
    QCoro::Task<QByteArray> convert(PresentationBinaryData) override { co_return QByteArray(); }
};

} // namespace

QByteArray buildBenchModelJson(const std::vector<QByteArray>& twx2Files)
{
    auto converter = PresentationConverter::create(std::make_unique<NoScriptHost>());
    for (const QByteArray& file : twx2Files)
        waitForTask(converter->parseTwx2FileFromBytes(PresentationParam::parseFromBytes(file)));
    return QByteArray::fromStdString(toCompactJson(PptxgenjsLibrary::toPresentation(converter->containers()).toJson()));
}
