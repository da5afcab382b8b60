#include "presentation/pptxgenjs_library.h"

#include "common/json_text.h"
#include "presentation/slide_builder.h"

PptxgenjsLibrary::PptxgenjsLibrary(std::unique_ptr<PptxgenjsScriptHostInterface> scriptHost)
    : m_scriptHost(std::move(scriptHost))
{
}

QCoro::Task<> PptxgenjsLibrary::init(std::optional<PresentationOption>)
{
    co_await m_scriptHost->init();
}

QCoro::Task<QByteArray> PptxgenjsLibrary::convert(const std::vector<Twx2Container>& containers)
{
    QString json;
    {
        // The model and its JSON text are dropped before the generator runs.
        const std::string text = toCompactJson(toPresentation(containers).toJson());
        json = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    co_return co_await m_scriptHost->convert(std::move(json));
}

PptxgenjsPresentation PptxgenjsLibrary::toPresentation(const std::vector<Twx2Container>& containers)
{
    return SlideBuilder::toPresentation(containers);
}
