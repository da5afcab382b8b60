#include "presentation/picture_cuts.h"

#include "twx2/twx2_limits.h"
#include "twx_conv/exceptions.h"

#include <algorithm>
#include <future>
#include <set>
#include <unordered_map>

namespace {

// Below this, decoding the whole picture costs little, and keeps it whole for later files.
constexpr std::uint64_t kRowsDecodedFromBytes = 16ULL * 1024 * 1024;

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
    // The backgrounds of a page that may show, in turn.
    struct Chain {
        const Twx2Page* page;
        std::vector<const Twx2Image*> pictures;
        std::vector<const ImageElement*> elements;
        std::size_t at = 0;
    };
    std::vector<Chain> chains;
    for (const Twx2Page& page : container.pages) {
        Chain chain{&page, {}, {}};
        for (const ImageElement* element : Twx2Utils::backgroundsOf(page.svg)) {
            if (const auto named = byName.find(element->href); named != byName.end()) {
                chain.pictures.push_back(named->second);
                chain.elements.push_back(element);
            }
        }
        if (!chain.elements.empty())
            chains.push_back(std::move(chain));
    }

    Batch batch;
    std::set<Key> seen;
    // Each pass takes the next background of the pages whose background does not decode.
    while (!chains.empty()) {
        std::vector<Wanted> wanted;
        std::vector<Group> groups;
        std::map<PictureContent, const PictureReader::PictureHeader*> expected;
        // Every new cut-out's pixels are charged before any is made.
        for (const Chain& chain : chains) {
            const Twx2Image& picture = *chain.pictures[chain.at];
            const PictureReader::PictureHeader& header = headerOf(picture, budget, batch);
            expected.try_emplace(contentOf(picture), &header);
            const auto rect = Twx2Utils::cutRect(header.size, *chain.elements[chain.at], container.screenWidth,
                                                 container.screenHeight);
            if (rect && !Twx2Utils::isWhole(*rect, header.size)) {
                Key key{contentOf(picture), *rect};
                if (!_cuts.count(key) && seen.insert(key).second) {
                    budget.chargeCutPixels(rect->pixels(), chain.page->filename);
                    budget.chargeDecoding(PictureReader::encodeWork(header, QSize(rect->width, rect->height)), before,
                                          chain.page->filename);
                    wanted.push_back({&picture, *rect, &chain.page->filename, chain.at + 1 < chain.elements.size()});
                    continue;
                }
            }
            // Whether it decodes matters only when another would stand in for it.
            if (chain.at + 1 < chain.elements.size() && !_faults.count(contentOf(picture)))
                groups.push_back({&picture, {}, &chain.page->filename});
        }
        // Grouped by picture, so that each is decoded once here.
        std::stable_sort(wanted.begin(), wanted.end(), [](const Wanted& a, const Wanted& b) {
            return contentOf(*a.picture) < contentOf(*b.picture);
        });
        std::set<PictureContent> grouped;
        std::set<PictureContent> standingIn;
        for (const Group& group : groups)
            standingIn.insert(contentOf(*group.picture));
        for (auto first = wanted.begin(); first != wanted.end();) {
            const PictureContent content = contentOf(*first->picture);
            const auto last =
                std::find_if(first, wanted.end(), [&](const Wanted& cut) { return content < contentOf(*cut.picture); });
            const auto cuts = std::span<const Wanted>(first, last);
            // Decoded whole when another background stands in for it, also on a page shown whole.
            bool whole = standingIn.count(content) > 0;
            int bottom = 0;
            for (const Wanted& cut : cuts) {
                whole = whole || cut.whole;
                bottom = std::max(bottom, cut.rect.top + cut.rect.height);
            }
            const int rows = whole ? 0 : rowsFor(headerOf(*first->picture, budget, batch), bottom);
            groups.push_back({first->picture, cuts, first->page, rows});
            grouped.insert(content);
            first = last;
        }
        std::erase_if(groups, [&](const Group& group) {
            return group.cuts.empty() && !grouped.insert(contentOf(*group.picture)).second;
        });
        make(groups, expected, budget, before, batch);
        // A page whose background does not decode goes on with its next.
        std::erase_if(chains, [&](Chain& chain) {
            const Twx2Image& picture = *chain.pictures[chain.at];
            const auto fault = _faults.find(contentOf(picture));
            if (fault != _faults.end() && fault->second && chain.at + 1 < chain.elements.size()) {
                ++chain.at;
                return false;
            }
            const ImageElement& element = *chain.elements[chain.at];
            if (!shows(container, picture, element, budget, batch))
                batch.leftOut.emplace_back(static_cast<std::size_t>(chain.page - container.pages.data()), &element);
            return true;
        });
    }
    return batch;
}

void PictureCuts::make(const std::vector<Group>& groups,
                       const std::map<PictureContent, const PictureReader::PictureHeader*>& expected,
                       Twx2Budget& budget, const Twx2Budget& before, Batch& batch)
{
    // Every decode is charged before any runs; one that a round makes after all (a picture held
    // then dropped by an earlier round) is charged before its round.
    std::set<PictureContent> decodesCharged;
    const auto chargeDecode = [&](const Group& group) {
        const PictureContent content = contentOf(*group.picture);
        if (decodesCharged.insert(content).second)
            budget.chargeDecoding(PictureReader::decodeWork(*expected.at(content), group.rows), before, *group.page);
    };
    for (const Group& group : groups) {
        if (!holds(contentOf(*group.picture), group.rows))
            chargeDecode(group);
    }
    // A few pictures decoded at once, no more of them than may be held, then cut.
    for (std::size_t first = 0; first < groups.size();) {
        std::vector<const Twx2Image*> pictures;
        std::vector<std::uint64_t> coming;
        std::vector<int> rows;
        std::uint64_t roundBytes = 0;
        std::size_t last = first;
        // As many as there is room for, with what the script engine leaves.
        const std::uint64_t room = std::min(_slots->roomBytes(), heldBound());
        for (; last < groups.size() && pictures.size() < Twx2Limits::kMaxDecodeThreads; ++last) {
            const Twx2Image* picture = groups[last].picture;
            const int needed = groups[last].rows;
            const std::uint64_t bytes =
                holds(contentOf(*picture), needed) ? 0 : expectedBytes(*expected.at(contentOf(*picture)), needed);
            if (!pictures.empty() && roundBytes + bytes > room)
                break;
            roundBytes += bytes;
            pictures.push_back(picture);
            coming.push_back(bytes);
            rows.push_back(needed);
        }
        // A picture decoded again is charged before it is.
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            if (coming[i])
                chargeDecode(groups[first + i]);
            const auto charged = before.headers.find(contentOf(*pictures[i]));
            if (coming[i] && charged != before.headers.end() && !charged->second.fault) {
                Twx2Budget::charge(budget.pictureBytes, charged->second.decodedBytes(), Twx2Limits::kMaxPictureBytes,
                                   *groups[first + i].page, "bytes of decoded pictures");
            }
        }
        // The room is given back once the round is cut and what is kept is within its bound.
        const DecodeSlots::Taken taken(*_slots, roundBytes);
        hold(pictures, coming, rows);
        for (std::size_t i = first; i < last; ++i) {
            const Twx2Image& picture = *groups[i].picture;
            const Held& held = _held.at(contentOf(picture));
            // Of a picture decoded in part the checks decode it whole.
            if (held.rows == 0) {
                _faults.try_emplace(contentOf(picture), held.picture.fault);
                // Also a picture kept from a file that was refused, whose checks never heard of it.
                batch.decoded.emplace_back(picture, held.picture.fault);
            }
            cut(groups[i].cuts, budget, batch);
        }
        release(0, 0);
        first = last;
    }
}

void PictureCuts::cut(std::span<const Wanted> cuts, Twx2Budget& budget, Batch& batch)
{
    struct Made {
        const Wanted* cut;
        const QImage* picture;
    };
    std::vector<Made> making;
    for (const Wanted& cut : cuts) {
        const PictureReader::DecodedPicture& picture = _held.at(contentOf(*cut.picture)).picture;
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
            budget.chargeShownPicture(static_cast<std::uint64_t>(png->size()), *cut.page);
            batch.cuts.emplace(Key{contentOf(*cut.picture), cut.rect}, std::move(*png));
        }
    }
}

void PictureCuts::add(Batch batch)
{
    _cuts.merge(batch.cuts);
    _headers.merge(batch.headers);
}

std::optional<QByteArray> PictureCuts::of(const Twx2Image& picture, const ImageElement& element,
                                          std::optional<Num> screenWidth, std::optional<Num> screenHeight)
{
    auto [kept, added] = _headers.try_emplace(contentOf(picture));
    // Read with its file, unless the slides are built without a converter.
    if (added)
        kept->second = PictureReader::readHeader(picture);
    const PictureReader::PictureHeader& header = kept->second;
    const auto rect = Twx2Utils::cutRect(header.size, element, screenWidth, screenHeight);
    if (header.fault || !rect)
        return std::nullopt;
    if (Twx2Utils::isWhole(*rect, header.size))
        return picture.data;
    Key key{contentOf(picture), *rect};
    if (const auto made = _cuts.find(key); made != _cuts.end())
        return made->second;
    // Slides built without a converter, which makes the cut-outs ahead.
    const int rows = rowsFor(header, rect->top + rect->height);
    const bool missing = !holds(key.first, rows);
    const DecodeSlots::Taken taken(*_slots, missing ? expectedBytes(header, rows) : 0);
    hold({&picture}, {missing ? expectedBytes(header, rows) : 0}, {rows});
    const PictureReader::DecodedPicture& decoded = _held.at(key.first).picture;
    std::optional<QByteArray> png = decoded.fault ? std::nullopt : encode(decoded.image, *rect);
    if (!png)
        return std::nullopt;
    return _cuts.emplace(std::move(key), std::move(*png)).first->second;
}

bool PictureCuts::shows(const Twx2Container& container, const Twx2Image& picture, const ImageElement& element,
                        const Twx2Budget& budget, Batch& batch) const
{
    const PictureReader::PictureHeader& header = headerOf(picture, budget, batch);
    const auto rect = Twx2Utils::cutRect(header.size, element, container.screenWidth, container.screenHeight);
    if (header.fault || !rect)
        return false;
    if (Twx2Utils::isWhole(*rect, header.size))
        return true;
    const Key key{contentOf(picture), *rect};
    return _cuts.count(key) > 0 || batch.cuts.count(key) > 0;
}

const PictureReader::PictureHeader& PictureCuts::headerOf(const Twx2Image& picture, const Twx2Budget& budget,
                                                          Batch& batch) const
{
    const PictureContent content = contentOf(picture);
    if (const auto kept = _headers.find(content); kept != _headers.end())
        return kept->second;
    auto [entry, added] = batch.headers.try_emplace(content);
    if (added) {
        // Read with its file; read here only for a container read apart.
        const auto read = budget.headers.find(content);
        entry->second = read != budget.headers.end() ? read->second : PictureReader::readHeader(picture);
    }
    return entry->second;
}

void PictureCuts::hold(const std::vector<const Twx2Image*>& pictures, const std::vector<std::uint64_t>& coming,
                       const std::vector<int>& rows)
{
    const std::uint64_t use = ++_uses;
    std::uint64_t comingBytes = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const auto held = _held.find(contentOf(*pictures[i]));
        if (!coming[i]) {
            held->second.lastUse = use;
            continue;
        }
        comingBytes += coming[i];
        // Held with too few rows: decoded again.
        if (held != _held.end()) {
            _heldBytes -= static_cast<std::uint64_t>(held->second.picture.image.sizeInBytes());
            _held.erase(held);
        }
    }
    release(use, comingBytes);
    // Their futures join the threads, also when one throws.
    std::vector<std::future<PictureReader::DecodedPicture>> decoding;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (!coming[i])
            continue;
        ++_decodes;
        // Each thread reads a handle of its own to the shared bytes.
        decoding.push_back(std::async(std::launch::async, [picture = *pictures[i], rows = rows[i]] {
            return PictureReader::decode(picture, rows);
        }));
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (!coming[i])
            continue;
        Held held{decoding[next++].get(), use, rows[i]};
        // A fault in the rows decoded is the picture's; an interlaced picture decodes whole.
        if (held.picture.fault || held.picture.image.height() > rows[i])
            held.rows = 0;
        _heldBytes += static_cast<std::uint64_t>(held.picture.image.sizeInBytes());
        _held.emplace(contentOf(*pictures[i]), std::move(held));
    }
    _heldAtMost = std::max(_heldAtMost, _heldBytes);
}

std::uint64_t PictureCuts::expectedBytes(const PictureReader::PictureHeader& header, int rows)
{
    // Never 0: it stands for a picture held already.
    return std::max<std::uint64_t>(1, PictureReader::decodeBytes(header, rows));
}

int PictureCuts::rowsFor(const PictureReader::PictureHeader& header, int bottom)
{
    // An interlaced picture's rows come in passes over all of it: it decodes whole.
    return header.decodedBytes() >= kRowsDecodedFromBytes && !header.interlaced && bottom < header.size.height()
               ? bottom
               : 0;
}

bool PictureCuts::holds(const PictureContent& content, int rows) const
{
    const auto held = _held.find(content);
    return held != _held.end() && (held->second.rows == 0 || (rows > 0 && rows <= held->second.rows));
}

void PictureCuts::release(std::uint64_t use, std::uint64_t coming)
{
    const std::uint64_t bound = heldBound();
    while (_heldBytes + coming > bound) {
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

std::uint64_t PictureCuts::heldBound() const
{
    return std::min(_maxHeldBytes, _slots->heldBytes());
}

std::optional<QByteArray> PictureCuts::encode(const QImage& picture, const Twx2Utils::CutRect& rect)
{
    ++_encodes;
    return Twx2Utils::encodeCut(picture, rect);
}
