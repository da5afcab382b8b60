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

PictureCuts::PictureCuts(std::shared_ptr<DecodeSlots> decodeSlots, std::uint64_t heldBytes)
    : _slots(std::move(decodeSlots)), _maxHeldBytes(heldBytes)
{
}

PictureCuts::Batch PictureCuts::prepare(const Twx2Container& container, Twx2Budget& budget, const Twx2Budget& before)
{
    // The first picture of a name is the one an href names.
    std::unordered_map<std::string_view, const Twx2Image*> byName;
    for (const Twx2Image& picture : container.images)
        byName.try_emplace(picture.filename, &picture);
    std::map<const Twx2Image*, Twx2Utils::PictureHeader> headers;
    std::vector<Wanted> wanted;
    std::map<Key, bool> seen;

    // Every new cut-out's pixels are charged before any is made.
    for (const Twx2Page& page : container.pages) {
        const ImageElement* background = Twx2Utils::backgroundOf(page.svg);
        const auto named = background ? byName.find(background->href) : byName.end();
        if (named == byName.end())
            continue;
        const Twx2Image* picture = named->second;
        auto [header, added] = headers.try_emplace(picture);
        if (added)
            header->second = Twx2Utils::readPictureHeader(*picture);
        const QSize size = header->second.size;
        const auto rect = Twx2Utils::cutRect(size, *background, container.screenWidth, container.screenHeight);
        if (!rect || Twx2Utils::isWhole(*rect, size))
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
    std::vector<std::span<const Wanted>> groups; // one per picture
    for (auto first = wanted.begin(); first != wanted.end();) {
        const PictureContent content = contentOf(*first->picture);
        const auto last =
            std::find_if(first, wanted.end(), [&](const Wanted& cut) { return content < contentOf(*cut.picture); });
        groups.emplace_back(first, last);
        first = last;
    }
    // A few pictures decoded at once, then cut.
    for (std::size_t first = 0; first < groups.size(); first += Twx2Limits::kMaxDecodeThreads) {
        const auto round =
            std::span(groups).subspan(first, std::min(Twx2Limits::kMaxDecodeThreads, groups.size() - first));
        std::vector<const Twx2Image*> pictures;
        for (const auto& group : round)
            pictures.push_back(group.front().picture);
        const std::vector<bool> missing = this->missing(pictures);
        // A picture decoded again is charged before it is.
        for (std::size_t i = 0; i < round.size(); ++i) {
            if (missing[i] && before.pixelsCharged.count(contentOf(*pictures[i]))) {
                Twx2Budget::charge(budget.picturePixels, headers.at(pictures[i]).pixels(),
                                   Twx2Limits::kMaxPicturePixels, *round[i].front().page, "pixels");
            }
        }
        // The slots are given back once the round is cut and what is kept is within its bound.
        const DecodeSlots::Taken taken(*_slots,
                                       static_cast<std::size_t>(std::count(missing.begin(), missing.end(), true)));
        hold(pictures, missing);
        // The round's groups lie together in `wanted`.
        cut(std::span(round.front().data(), round.back().data() + round.back().size()), budget, batch);
        release(0, 0);
    }
    return batch;
}

void PictureCuts::cut(std::span<const Wanted> cuts, Twx2Budget& budget, Batch& batch)
{
    struct Made {
        const Wanted* cut;
        const QImage* picture;
    };
    std::vector<Made> making;
    for (const Wanted& cut : cuts) {
        const Twx2Utils::DecodedPicture& picture = _held.at(contentOf(*cut.picture)).picture;
        // Also a picture kept from a file that was refused, whose checks never heard of it.
        if (&cut == cuts.data() || (&cut - 1)->picture != cut.picture)
            batch.decoded.emplace_back(*cut.picture, picture.fault);
        // A picture that does not decode is left out by the checks, with its elements.
        if (!picture.fault)
            making.push_back({&cut, &picture.image});
    }
    // A few at once, each on a thread of its own; the bytes of a round are charged in page order,
    // and no round starts once the budget is passed.
    for (std::size_t first = 0; first < making.size(); first += Twx2Limits::kMaxEncodeThreads) {
        const auto round =
            std::span(making).subspan(first, std::min(Twx2Limits::kMaxEncodeThreads, making.size() - first));
        // Their futures join the threads, also when a charge throws.
        std::vector<std::future<std::optional<QByteArray>>> pngs;
        for (const Made& made : round) {
            // Each thread reads a handle of its own to the shared pixels.
            pngs.push_back(std::async(std::launch::async, [this, image = *made.picture, rect = made.cut->rect] {
                return encode(image, rect);
            }));
        }
        for (std::size_t i = 0; i < round.size(); ++i) {
            std::optional<QByteArray> png = pngs[i].get();
            if (!png)
                continue;
            const Wanted& cut = *round[i].cut;
            Twx2Budget::charge(budget.shownPictureBytes, static_cast<std::uint64_t>(png->size()),
                               Twx2Limits::kMaxShownPictureBytes, *cut.page, "bytes of shown pictures");
            batch.cuts.emplace(Key{contentOf(*cut.picture), cut.rect}, std::move(*png));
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
    const std::vector<const Twx2Image*> pictures{&picture};
    const std::vector<bool> missing = this->missing(pictures);
    const DecodeSlots::Taken taken(*_slots, missing[0] ? 1 : 0);
    hold(pictures, missing);
    const Twx2Utils::DecodedPicture& decoded = _held.at(key.first).picture;
    std::optional<QByteArray> png = decoded.fault ? std::nullopt : encode(decoded.image, *rect);
    if (!png)
        throw UnsupportedContentError(unsupported(element));
    return _cuts.emplace(std::move(key), std::move(*png)).first->second;
}

std::vector<bool> PictureCuts::missing(const std::vector<const Twx2Image*>& pictures) const
{
    std::vector<bool> missing;
    for (const Twx2Image* picture : pictures)
        missing.push_back(!_held.count(contentOf(*picture)));
    return missing;
}

void PictureCuts::hold(const std::vector<const Twx2Image*>& pictures, const std::vector<bool>& missing)
{
    const std::uint64_t use = ++_uses;
    std::uint64_t coming = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (missing[i])
            coming += expectedBytes(*pictures[i]);
        else
            _held.at(contentOf(*pictures[i])).lastUse = use;
    }
    release(use, coming);
    // Their futures join the threads, also when one throws.
    std::vector<std::future<Twx2Utils::DecodedPicture>> decoding;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (!missing[i])
            continue;
        ++_decodes;
        // Each thread reads a handle of its own to the shared bytes.
        decoding.push_back(
            std::async(std::launch::async, [picture = *pictures[i]] { return Twx2Utils::decodePicture(picture); }));
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (!missing[i])
            continue;
        Held held{decoding[next++].get(), use};
        _heldBytes += static_cast<std::uint64_t>(held.picture.image.sizeInBytes());
        _held.emplace(contentOf(*pictures[i]), std::move(held));
    }
}

std::uint64_t PictureCuts::expectedBytes(const Twx2Image& picture)
{
    // Four bytes a pixel as most pictures decode, and never more than a decode may allocate.
    constexpr std::uint64_t kBytesPerPixel = 4;
    constexpr std::uint64_t kMaxBytes = static_cast<std::uint64_t>(Twx2Limits::kMaxPictureAllocationMiB) * 1024 * 1024;
    return std::min(Twx2Utils::readPictureHeader(picture).pixels() * kBytesPerPixel, kMaxBytes);
}

void PictureCuts::release(std::uint64_t use, std::uint64_t coming)
{
    while (_heldBytes + coming > _maxHeldBytes) {
        auto oldest = _held.end();
        for (auto it = _held.begin(); it != _held.end(); ++it) {
            if (it->second.lastUse != use && (oldest == _held.end() || it->second.lastUse < oldest->second.lastUse))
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
