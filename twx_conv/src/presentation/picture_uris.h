#pragma once

#include "presentation/data_uri.h"
#include "twx2/twx2_container.h"

#include <cstddef>
#include <map>
#include <string_view>
#include <tuple>
#include <unordered_map>

// The data URIs of the pictures that a presentation's slides show, each made once: a picture
// shown by many elements, or a background cut the same way on many pages, is encoded (and cut)
// once and its URI shared by every object that shows it, as are equal pictures of several files.
class PictureUris {
public:
    // The URI of the element's picture, cut to the screen with crop (see
    // Twx2Utils::getImageData); UnsupportedContentError when there is none.
    const DataUri& of(const Twx2Container& container, const ImageElement& image, bool crop);

    // Pictures encoded (and cut) so far: one per picture and cut, however many objects show them.
    std::size_t made() const { return _uris.size(); }

private:
    const Twx2Image* find(const Twx2Container& container, const std::string& href);

    // Picture, crop, and for a crop the element's position.
    using Key = std::tuple<const Twx2Image*, bool, double, double>;
    std::map<Key, DataUri> _uris;
    // Equal pictures of different files share one URI as well.
    std::map<std::pair<std::string, QByteArray>, DataUri> _byContent;
    // By the container's pictures, which stay where they are when the container itself is
    // moved (a list of containers grows while its slides are built) and another may take
    // its old place.
    std::unordered_map<const Twx2Image*, std::unordered_map<std::string_view, const Twx2Image*>> _byName;
};
