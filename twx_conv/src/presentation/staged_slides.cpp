#include "presentation/staged_slides.h"

#include "common/log.h"
#include "presentation/pptxgenjs_library.h"
#include "presentation/slide_builder.h"

#include <span>
#include <stdexcept>

StagedSlides::StagedSlides(PptxgenjsLibrary& library, PictureCuts& cuts) : _library(library), _pictures(cuts) {}

std::optional<PresentationBinaryData> StagedSlides::build(const Twx2Container& container)
{
    if (!_open)
        return std::nullopt;
    try {
        const PptxgenjsPresentation part =
            SlideBuilder::toPresentation(std::span<const Twx2Container>(&container, 1), _pictures);
        return PptxgenjsLibrary::toGeneratorInput(part, _sink);
    } catch (const std::runtime_error& e) {
        // Content the model refuses (UnsupportedContentError, JsonWriteError): the whole model
        // reports it, after the pictures that fail are left out.
        Log::debug("Slides not staged.", [&] { return Log::Data{{"reason", e.what()}}; });
        _open = false;
        return std::nullopt;
    } catch (...) {
        // The pictures and bytes numbered so far may hold part of this file.
        _open = false;
        throw;
    }
}

void StagedSlides::add(PresentationBinaryData slides)
{
    if (!_open)
        return;
    try {
        // Slides an earlier staging added and did not write are not this presentation's.
        if (_added == 0)
            _library.dropAddedSlides();
        _open = _library.addSlides(std::move(slides));
    } catch (const std::exception& e) {
        // The file stays: the whole model holds it.
        Log::warn("Slides not staged.", [&] { return Log::Data{{"reason", e.what()}}; });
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
