#include "presentation/picture_uris.h"

#include "twx2/twx2_utils.h"
#include "twx_conv/exceptions.h"

const DataUri& PictureUris::of(const Twx2Container& container, const ImageElement& image, bool crop)
{
    const Twx2Image* picture = find(container, image.href);
    if (!picture)
        throw UnsupportedContentError("Unsupported image data.(" + image.href + ")");
    const Key key{picture, crop, crop ? image.x.value.toDouble() : 0.0, crop ? image.y.value.toDouble() : 0.0};
    if (const auto made = _uris.find(key); made != _uris.end())
        return made->second;
    QByteArray bytes = Twx2Utils::getImageData(*picture, image, crop, container.screenWidth, container.screenHeight);
    std::string mimeType = picture->mimeType;
    auto content = std::pair{mimeType, bytes};
    const auto same = _byContent.try_emplace(std::move(content), std::move(mimeType), std::move(bytes)).first;
    return _uris.emplace(key, same->second).first->second;
}

const Twx2Image* PictureUris::find(const Twx2Container& container, const std::string& href)
{
    auto [names, added] = _byName.try_emplace(container.images.data());
    if (added) {
        // The first picture of a name is the one an href names.
        for (const Twx2Image& picture : container.images)
            names->second.try_emplace(picture.filename, &picture);
    }
    const auto found = names->second.find(href);
    return found == names->second.end() ? nullptr : found->second;
}
