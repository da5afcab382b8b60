#pragma once

#include "presentation/pptxgenjs_presentation.h"
#include "twx2/twx2_container.h"

#include <vector>

// Turns parsed whiteboard containers into the presentation model: one slide per page, one
// object per element, page points converted to inches. Failures raise UnsupportedContentError.
namespace SlideBuilder {

PptxgenjsPresentation toPresentation(const std::vector<Twx2Container>& containers);
PptxgenjsSlide toSlide(const Twx2Container& container, const Twx2Page& page);
PptxgenjsObject toObject(const Twx2Container& container, const ChildElement& element);

} // namespace SlideBuilder
