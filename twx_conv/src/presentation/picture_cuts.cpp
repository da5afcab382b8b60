#include "presentation/picture_cuts.h"

#include "twx2/twx2_limits.h"
#include "twx_conv/exceptions.h"

#include <unordered_map>

namespace {

std::string unsupported(const ImageElement& element)
{
    return "Unsupported image data.(" + element.href + ")";
}

} // namespace

PictureCuts::PictureCuts(std::uint64_t heldBytes) : _maxHeldBytes(heldBytes) {}

PictureCuts::Batch PictureCuts::prepare(const Twx2Container& container, Twx2Budget& budget, const Twx2Budget& before)
{
    // The first picture of a name is the one an href names.
    std::unordered_map<std::string_view, const Twx2Image*> byName;
    for (const Twx2Image& picture : container.images)
        byName.try_emplace(picture.filename, &picture);
    std::map<const Twx2Image*, QSize> sizes;
    struct Wanted {
        const Twx2Image* picture;
        Twx2Utils::CutRect rect;
        const std::string* page;
    };
    std::vector<Wanted> wanted;
    std::map<Key, bool> seen;

    // Every new cut-out's pixels are charged before any is made.
    for (const Twx2Page& page : container.pages) {
        const ImageElement* background = Twx2Utils::backgroundOf(page.svg);
        const auto named = background ? byName.find(background->href) : byName.end();
        if (named == byName.end())
            continue;
        const Twx2Image* picture = named->second;
        auto [size, added] = sizes.try_emplace(picture);
        if (added)
            size->second = Twx2Utils::readPictureHeader(*picture).size;
        const auto rect = Twx2Utils::cutRect(size->second, *background, container.screenWidth, container.screenHeight);
        if (!rect || Twx2Utils::isWhole(*rect, size->second))
            continue;
        Key key{{picture->mimeType, picture->data}, *rect};
        if (_cuts.count(key) || !seen.try_emplace(std::move(key), true).second)
            continue;
        Twx2Budget::charge(budget.cutPixels, rect->pixels(), Twx2Limits::kMaxCutPixels, page.filename,
                           "pixels of background cut-outs");
        wanted.push_back({picture, *rect, &page.filename});
    }

    Batch batch;
    // Grouped by picture, so that each is decoded once here.
    std::stable_sort(wanted.begin(), wanted.end(), [](const Wanted& a, const Wanted& b) {
        return PictureContent{a.picture->mimeType, a.picture->data} <
               PictureContent{b.picture->mimeType, b.picture->data};
    });
    for (const Wanted& cut : wanted) {
        PictureContent content{cut.picture->mimeType, cut.picture->data};
        bool decodedNow = false;
        const Twx2Utils::DecodedPicture& picture = decoded(*cut.picture, &decodedNow);
        if (decodedNow && before.pixelsCharged.count(content)) {
            const QSize size = sizes.at(cut.picture);
            Twx2Budget::charge(budget.picturePixels,
                               static_cast<std::uint64_t>(size.width()) * static_cast<std::uint64_t>(size.height()),
                               Twx2Limits::kMaxPicturePixels, *cut.page, "pixels");
        }
        // Also a picture kept from a file that was refused, whose checks never heard of it.
        if (batch.decoded.empty() || batch.decoded.back().first.data.constData() != cut.picture->data.constData())
            batch.decoded.emplace_back(*cut.picture, picture.fault);
        // A picture that does not decode is left out by the checks, with its elements.
        if (picture.fault)
            continue;
        std::optional<QByteArray> png = encode(picture.image, cut.rect);
        if (!png)
            continue;
        Twx2Budget::charge(budget.shownPictureBytes, static_cast<std::uint64_t>(png->size()),
                           Twx2Limits::kMaxShownPictureBytes, *cut.page, "bytes of shown pictures");
        batch.cuts.emplace(Key{std::move(content), cut.rect}, std::move(*png));
    }
    return batch;
}

void PictureCuts::add(Batch batch)
{
    _cuts.merge(batch.cuts);
}

QByteArray PictureCuts::of(const Twx2Image& picture, const ImageElement& element, std::optional<Num> screenWidth,
                           std::optional<Num> screenHeight)
{
    const Twx2Utils::PictureHeader header = Twx2Utils::readPictureHeader(picture);
    const auto rect = Twx2Utils::cutRect(header.size, element, screenWidth, screenHeight);
    if (header.fault || !rect)
        throw UnsupportedContentError(unsupported(element));
    if (Twx2Utils::isWhole(*rect, header.size))
        return picture.data;
    Key key{{picture.mimeType, picture.data}, *rect};
    if (const auto made = _cuts.find(key); made != _cuts.end())
        return made->second;
    // Slides built without a converter, which makes the cut-outs ahead.
    bool decodedNow = false;
    const Twx2Utils::DecodedPicture& decodedPicture = decoded(picture, &decodedNow);
    std::optional<QByteArray> png = decodedPicture.fault ? std::nullopt : encode(decodedPicture.image, *rect);
    if (!png)
        throw UnsupportedContentError(unsupported(element));
    return _cuts.emplace(std::move(key), std::move(*png)).first->second;
}

const Twx2Utils::DecodedPicture& PictureCuts::decoded(const Twx2Image& picture, bool* decodedNow)
{
    PictureContent content{picture.mimeType, picture.data};
    if (const auto found = _held.find(content); found != _held.end()) {
        found->second.lastUse = ++_uses;
        return found->second.picture;
    }
    ++_decodes;
    *decodedNow = true;
    Held& held = _held.emplace(std::move(content), Held{Twx2Utils::decodePicture(picture), ++_uses}).first->second;
    _heldBytes += static_cast<std::uint64_t>(held.picture.image.sizeInBytes());
    release(held);
    return held.picture;
}

void PictureCuts::release(const Held& kept)
{
    while (_heldBytes > _maxHeldBytes) {
        auto oldest = _held.end();
        for (auto it = _held.begin(); it != _held.end(); ++it) {
            if (&it->second != &kept && (oldest == _held.end() || it->second.lastUse < oldest->second.lastUse))
                oldest = it;
        }
        if (oldest == _held.end())
            return;
        _heldBytes -= static_cast<std::uint64_t>(oldest->second.picture.image.sizeInBytes());
        _held.erase(oldest);
    }
}

std::optional<QByteArray> PictureCuts::encode(const QImage& picture, const Twx2Utils::CutRect& rect)
{
    ++_encodes;
    return Twx2Utils::encodeCut(picture, rect);
}
