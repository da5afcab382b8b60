#pragma once

#include "presentation/decode_slots.h"
#include "twx2/picture_content.h"
#include "twx2/picture_reader.h"
#include "twx2/twx2_budget.h"
#include "twx2/twx2_container.h"
#include "twx2/twx2_limits.h"
#include "twx2/twx2_utils.h"

#include <QByteArray>
#include <QImage>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

// The background cut-outs of one presentation's pictures. Each is made once per picture and
// rectangle of whole pixels, however many pages and files show it; a picture is decoded once per
// presentation and kept, within a bound of memory, for the cut-outs of later files. Of a large
// picture only the rows its cut-outs need are decoded, unless it is interlaced (its rows come in
// passes over all of it, so it is decoded, charged and kept whole) or another background stands
// in when it does not decode: the picture checks then decode it whole, in parallel with later files,
// instead of the file waiting for all its rows. A converter
// makes each file's cut-outs while the file is read (prepare), charged to the presentation's
// budget, so that a file whose cut-outs would pass it is refused like any other file over it;
// building the slides then only looks them up, with the headers read as the files were.
class PictureCuts {
public:
    using Key = std::pair<PictureContent, Twx2Utils::CutRect>;
    // What one file adds: its new cut-outs, the headers of its backgrounds' pictures, and the
    // pictures it decoded whole or found not to decode, with why (nothing when it decoded), so
    // the picture checks need not decode them again. Also the backgrounds that their pages will
    // leave out (see `of`): the page's place in the file and the element, in the container.
    struct Batch {
        std::map<Key, QByteArray> cuts;
        std::map<PictureContent, PictureReader::PictureHeader> headers;
        std::vector<std::pair<Twx2Image, std::optional<std::string>>> decoded;
        std::vector<std::pair<std::size_t, const ImageElement*>> leftOut;
    };

    // Keeps decoded pictures up to `heldBytes` of pixels, and no more than DecodeSlots leaves
    // beside the script engine; each picture decoding or being cut
    // takes its decoded bytes of the room shared with the converter's other decodes.
    explicit PictureCuts(std::shared_ptr<DecodeSlots> decodeSlots = std::make_shared<DecodeSlots>(),
                         std::uint64_t heldBytes = Twx2Limits::kMaxHeldDecodedBytes);
    PictureCuts(const PictureCuts&) = delete;
    PictureCuts& operator=(const PictureCuts&) = delete;

    // Makes the cut-outs that the container's backgrounds need and this object does not hold.
    // A page's background is its first image named "background..." whose picture decodes; when
    // one does not, the next stands in, so it is cut too (each picture decoded here tells
    // whether it decodes). The background a page ends with is listed as left out when `of`
    // would show nothing of it once the batch is added. Each cut-out is charged to the budget:
    // its pixels (cutPixels) before any is made, its encoded bytes once made; a picture decoded
    // again (its bytes were charged by an earlier file, and it was not kept) is charged again.
    // Twx2Exception naming the page past the budget. `before` is the budget as it was before this
    // file; the headers come from `budget`, read with the file. The pictures are decoded a few at
    // once (the room DecodeSlots has, and no more than kMaxHeldDecodedBytes of them together with
    // those kept) and the cut-outs encoded a few at once (kMaxEncodeThreads), on threads that end
    // before this returns.
    Batch prepare(const Twx2Container& container, Twx2Budget& budget, const Twx2Budget& before);
    // Keeps an accepted file's cut-outs.
    void add(Batch batch);

    // The bytes the background element shows: the stored picture when the cut-out is all of it,
    // otherwise the cut-out as PNG, made now when it was not made ahead. Nothing when the
    // cut-out is empty (a page or picture without whole pixels) or cannot be made (the picture
    // does not decode, the cut-out does not encode): the background is left out.
    std::optional<QByteArray> of(const Twx2Image& picture, const ImageElement& element, std::optional<Num> screenWidth,
                                 std::optional<Num> screenHeight);

    // Pictures decoded and cut-outs encoded so far.
    std::size_t decodes() const { return _decodes.load(); }
    std::size_t encodes() const { return _encodes.load(); }
    // The most bytes of decoded pictures held at once so far.
    std::uint64_t heldAtMost() const { return _heldAtMost; }

private:
    struct Wanted {
        const Twx2Image* picture;
        Twx2Utils::CutRect rect;
        const std::string* page; // charged with the cut-out
        // Whether the page's next background stands in when this picture does not decode.
        bool whole;
    };
    // A picture to decode, with the cut-outs to make of it (none when it is decoded only to
    // know whether it decodes), and the rows they need (0: all).
    struct Group {
        const Twx2Image* picture;
        std::span<const Wanted> cuts;
        const std::string* page;
        int rows = 0;
    };
    struct Held {
        PictureReader::DecodedPicture picture;
        std::uint64_t lastUse = 0;
        int rows = 0; // 0: the whole picture, which tells whether it decodes
    };

    const PictureReader::PictureHeader& headerOf(const Twx2Image& picture, const Twx2Budget& budget,
                                                 Batch& batch) const;
    // Whether `of` shows something of the background once the batch is added, without making a
    // cut-out: prepare made those that can be.
    bool shows(const Twx2Container& container, const Twx2Image& picture, const ImageElement& element,
               const Twx2Budget& budget, Batch& batch) const;
    // What decoding the picture takes (its first `rows`, 0: all).
    static std::uint64_t expectedBytes(const PictureReader::PictureHeader& header, int rows = 0);
    // The rows to decode for cut-outs that end at row `bottom` (0: all).
    static int rowsFor(const PictureReader::PictureHeader& header, int bottom);
    // Whether the picture is held with at least its first `rows` (0: all).
    bool holds(const PictureContent& content, int rows) const;
    // Decodes the groups' pictures in rounds and makes their cut-outs into the batch.
    void make(const std::vector<Group>& groups,
              const std::map<PictureContent, const PictureReader::PictureHeader*>& expected, Twx2Budget& budget,
              const Twx2Budget& before, Batch& batch);
    // Makes the cut-outs of held pictures into the batch, their bytes charged to the budget.
    void cut(std::span<const Wanted> cuts, Twx2Budget& budget, Batch& batch);
    // Holds the pictures, decoding at once, each on a thread of its own, those with bytes
    // `coming` (0: held already); the least recently used others go first while what is held
    // and what comes pass the bound.
    void hold(const std::vector<const Twx2Image*>& pictures, const std::vector<std::uint64_t>& coming,
              const std::vector<int>& rows);
    // Drops the least recently used pictures not used by `use` (0 spares none) while they and
    // `coming` pass the bound.
    void release(std::uint64_t use, std::uint64_t coming);
    // The bound of what is held: `heldBytes`, less as the script engine's share grows.
    std::uint64_t heldBound() const;
    std::optional<QByteArray> encode(const QImage& picture, const Twx2Utils::CutRect& rect);

    std::map<Key, QByteArray> _cuts;
    // Of the backgrounds' pictures, each read once.
    std::map<PictureContent, PictureReader::PictureHeader> _headers;
    // Whether each picture decoded here decodes.
    std::map<PictureContent, std::optional<std::string>> _faults;
    const std::shared_ptr<DecodeSlots> _slots;
    const std::uint64_t _maxHeldBytes;
    std::map<PictureContent, Held> _held;
    std::uint64_t _heldBytes = 0;
    std::uint64_t _heldAtMost = 0;
    std::uint64_t _uses = 0;
    std::atomic<std::size_t> _decodes{0};
    std::atomic<std::size_t> _encodes{0};
};
