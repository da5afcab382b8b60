#include "presentation/picture_cuts.h"

#include "twx2/twx2_limits.h"
#include "twx_conv/exceptions.h"

#include <algorithm>
#include <future>
#include <unordered_map>

namespace {

std::string unsupported(const ImageElement& element)
{
    return "Unsupported image data.(" + element.href + ")";
}

PictureContent contentOf(const Twx2Image& picture)
{
    return {picture.mimeType, picture.data};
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
        Key key{contentOf(*picture), *rect};
        if (_cuts.count(key) || !seen.try_emplace(std::move(key), true).second)
            continue;
        Twx2Budget::charge(budget.cutPixels, rect->pixels(), Twx2Limits::kMaxCutPixels, page.filename,
                           "pixels of background cut-outs");
        wanted.push_back({picture, *rect, &page.filename});
    }

    Batch batch;
    // Grouped by picture, so that each is decoded once here.
    std::stable_sort(wanted.begin(), wanted.end(),
                     [](const Wanted& a, const Wanted& b) { return contentOf(*a.picture) < contentOf(*b.picture); });
    for (auto first = wanted.begin(); first != wanted.end();) {
        const PictureContent content = contentOf(*first->picture);
        const auto last =
            std::find_if(first, wanted.end(), [&](const Wanted& cut) { return content < contentOf(*cut.picture); });
        cut(std::span<const Wanted>(first, last), budget, before, batch);
        first = last;
    }
    return batch;
}

void PictureCuts::cut(std::span<const Wanted> cuts, Twx2Budget& budget, const Twx2Budget& before, Batch& batch)
{
    const Twx2Image& source = *cuts.front().picture;
    const PictureContent content = contentOf(source);
    bool decodedNow = false;
    const Twx2Utils::DecodedPicture& picture = decoded(source, &decodedNow);
    if (decodedNow && before.pixelsCharged.count(content)) {
        Twx2Budget::charge(budget.picturePixels, Twx2Utils::readPictureHeader(source).pixels(),
                           Twx2Limits::kMaxPicturePixels, *cuts.front().page, "pixels");
    }
    // Also a picture kept from a file that was refused, whose checks never heard of it.
    batch.decoded.emplace_back(source, picture.fault);
    // A picture that does not decode is left out by the checks, with its elements.
    if (picture.fault)
        return;
    // A few at once, each on a thread of its own; the bytes of a round are charged in page order,
    // and no round starts once the budget is passed.
    for (std::size_t first = 0; first < cuts.size(); first += Twx2Limits::kMaxEncodeThreads) {
        const auto round = cuts.subspan(first, std::min(Twx2Limits::kMaxEncodeThreads, cuts.size() - first));
        // Their futures join the threads, also when a charge throws.
        std::vector<std::future<std::optional<QByteArray>>> pngs;
        for (const Wanted& wanted : round) {
            // Each thread reads a handle of its own to the shared pixels.
            pngs.push_back(std::async(
                std::launch::async, [this, image = picture.image, rect = wanted.rect] { return encode(image, rect); }));
        }
        for (std::size_t i = 0; i < round.size(); ++i) {
            std::optional<QByteArray> png = pngs[i].get();
            if (!png)
                continue;
            Twx2Budget::charge(budget.shownPictureBytes, static_cast<std::uint64_t>(png->size()),
                               Twx2Limits::kMaxShownPictureBytes, *round[i].page, "bytes of shown pictures");
            batch.cuts.emplace(Key{content, round[i].rect}, std::move(*png));
        }
    }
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
    Key key{contentOf(picture), *rect};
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
    PictureContent content = contentOf(picture);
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
