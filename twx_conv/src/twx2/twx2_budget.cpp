/*
 * Implements Twx2Budget's charges. Each kind (slides, shown pictures, cut-out pixels) is first
 * checked against its own bound by the template charge. What writing holds of that amount is then
 * checked against the single bound the kinds share. Because the kind's counter grows before the
 * shared check, a refusal there leaves that counter raised, which is why callers charge a copy.
 * Decoding work is checked against the file's own allowance, and shared-bound refusals are thrown
 * as BudgetRefusal.
 */
#include "twx2/twx2_budget.h"

#include "twx2/twx2_limits.h"

void Twx2Budget::chargeSlides(std::uint64_t bytes, const std::string& where)
{
    charge(engineBytes, bytes, Twx2Limits::kMaxEngineBytes, where, "bytes of slides");
    chargeHeld(Twx2Limits::heldAtWritingOfSlides(bytes), where);
}

void Twx2Budget::chargeShownPicture(std::uint64_t bytes, const std::string& where)
{
    charge(shownPictureBytes, bytes, Twx2Limits::kMaxShownPictureBytes, where, "bytes of shown pictures");
    chargeHeld(Twx2Limits::heldAtWritingOfShownPicture(bytes), where);
}

void Twx2Budget::chargeCutPixels(std::uint64_t pixels, const std::string& where)
{
    charge(cutPixels, pixels, Twx2Limits::kMaxCutPixels, where, "pixels of background cut-outs");
    chargeHeld(Twx2Limits::heldAtWritingOfCutPixels(pixels), where);
}

void Twx2Budget::chargeHeld(std::uint64_t bytes, const std::string& where)
{
    charge(heldAtWritingBytes, bytes, Twx2Limits::kMaxHeldAtWritingBytes, where, "bytes held at writing");
}

void Twx2Budget::chargeDecoding(std::uint64_t work, const Twx2Budget& before, const std::string& where)
{
    // The file's share so far: what decodeWork gained since `before` was taken as the file began.
    const std::uint64_t used = decodeWork - before.decodeWork;
    // Written without adding, so it cannot overflow: with an allowance of 100, 70 used and work
    // 40, 70 > 100 - 40 refuses.
    if (work > fileDecodeWork || used > fileDecodeWork - work) {
        // A plain Twx2Exception, not a BudgetRefusal, since fewer files in the presentation would
        // not help.
        throw Twx2Exception(where + ": the file's pictures to decode take more than " + std::to_string(fileDecodeWork) +
                            " units of work");
    }
    // Recorded only once the check passes.
    decodeWork += work;
}

void Twx2Budget::refuse(const std::string& where, std::uint64_t limit, const char* what)
{
    std::string bound = refusal(limit, what);
    // The bound travels separately so a caller can report it without the file name.
    throw BudgetRefusal(where.empty() ? bound : where + ": " + bound, bound);
}

std::string Twx2Budget::refusal(std::uint64_t limit, const char* what)
{
    // With 268435456 and "bytes uncompressed" this gives the text the archive test expects.
    return "the files of the presentation hold more than " + std::to_string(limit) + " " + what;
}
