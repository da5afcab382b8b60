/*
 * Turns the pictures that slide elements name into shared data URIs. find resolves an href to the
 * container's first picture of that name; of wraps its stored bytes, while background asks
 * PictureCuts for the screen cut-out and yields no URI when it gives nothing. uri keys URIs by
 * mime type and bytes, so equal content shares one DataUri.
 */
#include "presentation/picture_uris.h"

#include "twx_conv/exceptions.h"

// _ownCuts is declared before _cuts, so it is made first and the reference binds to a live object.
PictureUris::PictureUris() : _ownCuts(std::make_unique<PictureCuts>()), _cuts(*_ownCuts) {}

PictureUris::PictureUris(PictureCuts& cuts) : _cuts(cuts) {}

const DataUri& PictureUris::of(const Twx2Container& container, const ImageElement& image)
{
    const Twx2Image& picture = find(container, image);
    return uri(picture.mimeType, picture.data);
}

const DataUri* PictureUris::background(const Twx2Container& container, const ImageElement& image)
{
    const Twx2Image& picture = find(container, image);
    std::optional<QByteArray> bytes = _cuts.of(picture, image, container.screenWidth, container.screenHeight);
    // The pointer is into _byContent, a std::map, whose elements keep their address as others are
    // added.
    return bytes ? &uri(picture.mimeType, std::move(*bytes)) : nullptr;
}

const DataUri& PictureUris::uri(const std::string& mimeType, QByteArray bytes)
{
    PictureContent content{mimeType, bytes};
    auto found = _byContent.find(content);
    if (found == _byContent.end())
        found = _byContent.emplace(std::move(content), DataUri(mimeType, std::move(bytes))).first;
    return found->second;
}

const Twx2Image& PictureUris::find(const Twx2Container& container, const ImageElement& image)
{
    // Keyed by the address of the container's picture array, so a moved container still finds its
    // names; they are gathered only on the first lookup.
    auto [names, added] = _byName.try_emplace(container.images.data());
    if (added) {
        // The first picture of a name is the one an href names.
        for (const Twx2Image& picture : container.images)
            names->second.try_emplace(picture.filename, &picture);
    }
    const auto found = names->second.find(image.href);
    if (found == names->second.end())
        throw UnsupportedContentError("Unsupported image data.(" + image.href + ")");
    return *found->second;
}
