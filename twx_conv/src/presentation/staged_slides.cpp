#include "presentation/staged_slides.h"

#include "common/json_text.h"
#include "common/log.h"
#include "presentation/pptxgenjs_library.h"
#include "presentation/slide_builder.h"
#include "twx_conv/exceptions.h"

#include <span>

StagedSlides::StagedSlides(PptxgenjsLibrary& library) : _library(library) {}

void StagedSlides::add(const Twx2Container& container)
{
    if (!_open)
        return;
    try {
        const PptxgenjsPresentation part =
            SlideBuilder::toPresentation(std::span<const Twx2Container>(&container, 1), _pictures);
        _open = _library.addSlides(PptxgenjsLibrary::toGeneratorInput(part, _sink));
    } catch (const UnsupportedContentError& e) {
        // The whole model reports it, after the pictures that fail are left out.
        Log::debug("Slides not staged.", [&] { return Log::Data{{"reason", e.what()}}; });
        _open = false;
    } catch (const JsonWriteError& e) {
        Log::debug("Slides not staged.", [&] { return Log::Data{{"reason", e.what()}}; });
        _open = false;
    }
    if (_open)
        ++_added;
}

QCoro::Task<QByteArray> StagedSlides::write()
{
    auto writing = _library.writeAddedSlides();
    QByteArray bytes = co_await writing;
    co_return bytes;
}
