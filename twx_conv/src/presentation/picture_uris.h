#pragma once

#include "presentation/data_uri.h"
#include "presentation/picture_cuts.h"
#include "twx2/picture_content.h"
#include "twx2/twx2_container.h"

#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

// The data URIs of the pictures that a presentation's slides show, each made once: a picture
// shown by many elements, or a background cut the same way on many pages, has one URI shared
// by every object that shows it, as do equal pictures of several files.
class PictureUris {
public:
    // Background cut-outs are made by a PictureCuts of its own.
    PictureUris();
    // Background cut-outs come from the presentation's, which outlives this.
    explicit PictureUris(PictureCuts& cuts);

    // The URI of the element's picture; UnsupportedContentError when there is none.
    const DataUri& of(const Twx2Container& container, const ImageElement& image);
    // The URI of the background element's picture cut to the screen (see PictureCuts::of);
    // nothing when the cut-out is left out. UnsupportedContentError when there is no picture.
    const DataUri* background(const Twx2Container& container, const ImageElement& image);

    PictureCuts& cuts() { return _cuts; }

private:
    // The picture the element names; UnsupportedContentError when there is none.
    const Twx2Image& find(const Twx2Container& container, const ImageElement& image);
    const DataUri& uri(const std::string& mimeType, QByteArray bytes);

    std::unique_ptr<PictureCuts> _ownCuts;
    PictureCuts& _cuts;
    // Equal bytes share one URI.
    std::map<PictureContent, DataUri> _byContent;
    // By the container's pictures, which stay where they are when the container itself is
    // moved (a list of containers grows while its slides are built) and another may take
    // its old place.
    std::unordered_map<const Twx2Image*, std::unordered_map<std::string_view, const Twx2Image*>> _byName;
};
