/*
 * Adapts an owned script host to the presentation library's calls. The coroutine methods forward
 * to the host and await its tasks. The static helpers build the slide model from containers
 * through SlideBuilder and flatten it into the host's input: compact JSON text, the bytes a sink
 * collected while the JSON was written, and slide and shape counts. A caller builds the model with
 * toPresentation, turns it into input with toGeneratorInput, then passes it to convert, or to
 * addSlides followed by writeAddedSlides.
 */
#include "presentation/pptxgenjs_library.h"

#include "common/json_text.h"
#include "presentation/pptxgenjs_script_host_binary_data.h"
#include "presentation/slide_builder.h"

#include <algorithm>
#include <variant>

PptxgenjsLibrary::PptxgenjsLibrary(std::unique_ptr<PptxgenjsScriptHostIF> scriptHost)
    : _scriptHost(std::move(scriptHost))
{
}

QCoro::Task<> PptxgenjsLibrary::init(std::optional<PresentationOption>)
{
    co_await _scriptHost->init();
}

QCoro::Task<QByteArray> PptxgenjsLibrary::convert(PresentationBinaryData input)
{
    // The task is held in a named variable and awaited in a statement of its own, the same pattern
    // the script host uses for every call that takes a class value.
    auto converting = _scriptHost->convert(std::move(input));
    QByteArray bytes = co_await converting;
    co_return bytes;
}

void PptxgenjsLibrary::dropAddedSlides()
{
    _scriptHost->dropAddedSlides();
}

bool PptxgenjsLibrary::addSlides(PresentationBinaryData slides)
{
    return _scriptHost->addSlides(std::move(slides));
}

QCoro::Task<QByteArray> PptxgenjsLibrary::writeAddedSlides()
{
    auto writing = _scriptHost->writeAddedSlides();
    QByteArray bytes = co_await writing;
    co_return bytes;
}

PresentationBinaryData PptxgenjsLibrary::toGeneratorInput(const PptxgenjsPresentation& presentation)
{
    // A fresh sink, so the bytes are numbered from the start and all of them end up in this input.
    BinaryDataSink sink;
    return toGeneratorInput(presentation, sink);
}

PresentationBinaryData PptxgenjsLibrary::toGeneratorInput(const PptxgenjsPresentation& presentation,
                                                          BinaryDataSink& sink)
{
    // Pictures and points go over as bytes, never as base64 or decimal text that the engine
    // would have to read back.
    const std::string text = toCompactJson(presentation.toJson(&sink));
    // Counts every object except images across all slides; for example, a slide with a rectangle,
    // an image and a line adds 2.
    qsizetype shapes = 0;
    for (const PptxgenjsSlide& slide : presentation.slides) {
        shapes += std::count_if(slide.objects.begin(), slide.objects.end(), [](const PptxgenjsObject& object) {
            return !std::holds_alternative<PptxgenjsObjectImage>(object);
        });
    }
    // sink.take() is called only after toJson has run, so it holds every picture and point that
    // the JSON refers to.
    return {QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), sink.take(),
            static_cast<qsizetype>(presentation.slides.size()), shapes};
}

PptxgenjsPresentation PptxgenjsLibrary::toPresentation(std::span<const Twx2Container> containers)
{
    return SlideBuilder::toPresentation(containers);
}
