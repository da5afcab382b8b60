#pragma once

#include "twx2/picture_content.h"
#include "twx2/picture_reader.h"
#include "twx2/twx2_limits.h"
#include "twx_conv/exceptions.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

// A file refused as it would take the presentation past a bound that its files share: unlike
// the other refusals, it may fit a presentation that holds fewer files.
class BudgetRefusal : public Twx2Exception {
public:
    // `message` names where the bound was passed; `bound` names the bound alone.
    BudgetRefusal(const std::string& message, std::string bound) : Twx2Exception(message), _bound(std::move(bound)) {}
    const std::string& bound() const { return _bound; }

private:
    std::string _bound;
};

// What the files of one presentation have used of Twx2Limits so far. A file is charged while it
// is read; a file refused on the way leaves the presentation's budget as it was (the reader
// charges a copy, which the converter keeps only for a file it accepts).
struct Twx2Budget {
    std::uint64_t decodedBytes = 0;
    std::size_t pages = 0;
    std::size_t pictures = 0;
    std::size_t elements = 0;
    std::size_t points = 0;
    std::uint64_t pictureBytes = 0; // as decoded
    std::uint64_t cutPixels = 0;
    std::uint64_t shownPictureBytes = 0;
    // What the script engine holds of the slides of the files charged so far (Twx2Limits).
    std::uint64_t engineBytes = 0;
    // What writing the presentation holds of all the kinds above together: its slides, shown
    // pictures, cut-outs and the archive (Twx2Limits::heldAtWriting*).
    std::uint64_t heldAtWritingBytes = 0;
    // The header of each picture read so far, each read once per presentation however many
    // files and names hold it; a picture with a header is charged its decoded bytes with it.
    std::map<PictureContent, PictureReader::PictureHeader> headers;
    // Pictures whose bytes as shown are charged already, each once per presentation.
    std::set<PictureContent> shownCharged;
    // The work of the picture steps charged so far, a file's share being what it adds to the
    // budget it started from; the pictures whose check is charged, each once per presentation.
    std::uint64_t decodeWork = 0;
    // What the file being read may add to decodeWork (Twx2Limits::fileDecodeWork of its bytes).
    std::uint64_t fileDecodeWork = Twx2Limits::fileDecodeWork(0);
    std::set<PictureContent> checkCharged;

    // Adds `amount` to `used`; throws BudgetRefusal naming `where` when that passes `limit`.
    template <typename T>
    static void charge(T& used, std::uint64_t amount, std::uint64_t limit, const std::string& where, const char* what)
    {
        if (amount > limit || used > limit - amount)
            refuse(where, limit, what);
        used += static_cast<T>(amount);
    }

    // Each charges its kind within the kind's own bound, then what writing holds of it within
    // the bound of their sum; throws BudgetRefusal naming `where` at the first bound passed.
    void chargeSlides(std::uint64_t bytes, const std::string& where);
    void chargeShownPicture(std::uint64_t bytes, const std::string& where);
    void chargeCutPixels(std::uint64_t pixels, const std::string& where);

    // Adds the work of a picture step of the file charged to this budget, which was `before` as
    // the file began; throws Twx2Exception naming `where` when the file's share passes
    // fileDecodeWork. The file's own bound: a fresh presentation would not take it either.
    void chargeDecoding(std::uint64_t work, const Twx2Budget& before, const std::string& where);

    // Throws BudgetRefusal "<where>: <refusal>", without "<where>: " when `where` is empty.
    [[noreturn]] static void refuse(const std::string& where, std::uint64_t limit, const char* what);
    // "the files of the presentation hold more than <limit> <what>"
    static std::string refusal(std::uint64_t limit, const char* what);

private:
    void chargeHeld(std::uint64_t bytes, const std::string& where);
};
