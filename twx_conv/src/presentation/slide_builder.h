#pragma once

#include "presentation/picture_uris.h"
#include "presentation/pptxgenjs_presentation.h"
#include "twx2/twx2_container.h"

#include <span>
#include <vector>

// Turns parsed whiteboard containers into the presentation model: one slide per page, one
// object per element, page points converted to inches. A background whose cut-out is empty or
// cannot be made is left out; other failures raise UnsupportedContentError.
namespace SlideBuilder {

// Each picture and background cut is encoded once per presentation (see PictureUris).
PptxgenjsPresentation toPresentation(std::span<const Twx2Container> containers);
PptxgenjsPresentation toPresentation(std::span<const Twx2Container> containers, PictureUris& pictures);
PptxgenjsSlide toSlide(const Twx2Container& container, const Twx2Page& page);
PptxgenjsSlide toSlide(const Twx2Container& container, const Twx2Page& page, PictureUris& pictures);
PptxgenjsObject toObject(const Twx2Container& container, const ChildElement& element, PictureUris& pictures);

} // namespace SlideBuilder
