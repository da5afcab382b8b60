#include "presentation/picture_uris.h"

#include "twx_conv/exceptions.h"

PictureUris::PictureUris() : _ownCuts(std::make_unique<PictureCuts>()), _cuts(*_ownCuts) {}

PictureUris::PictureUris(PictureCuts& cuts) : _cuts(cuts) {}

const DataUri& PictureUris::of(const Twx2Container& container, const ImageElement& image, bool crop)
{
    const Twx2Image* picture = find(container, image.href);
    if (!picture)
        throw UnsupportedContentError("Unsupported image data.(" + image.href + ")");
    QByteArray bytes = crop ? _cuts.of(*picture, image, container.screenWidth, container.screenHeight) : picture->data;
    PictureContent content{picture->mimeType, bytes};
    auto found = _byContent.find(content);
    if (found == _byContent.end())
        found = _byContent.emplace(std::move(content), DataUri(picture->mimeType, std::move(bytes))).first;
    return found->second;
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
