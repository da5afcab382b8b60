#include "presentation/staged_slides.h"

#include "common/log.h"
#include "presentation/pptxgenjs_library.h"
#include "presentation/slide_builder.h"

#include <span>
#include <stdexcept>

StagedSlides::StagedSlides(PptxgenjsLibrary& library, PictureCuts& cuts) : _library(library), _pictures(cuts) {}

void StagedSlides::add(const Twx2Container& container)
{
    if (!_open)
        return;
    try {
        const PptxgenjsPresentation part =
            SlideBuilder::toPresentation(std::span<const Twx2Container>(&container, 1), _pictures);
        _open = _library.addSlides(PptxgenjsLibrary::toGeneratorInput(part, _sink));
    } catch (const std::runtime_error& e) {
        // Content the model refuses (UnsupportedContentError, JsonWriteError): the whole model
        // reports it, after the pictures that fail are left out.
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
