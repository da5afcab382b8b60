#include "twx2/twx2_budget.h"

#include "twx2/twx2_limits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

using namespace Twx2Limits;

// Files of a presentation charged one by one, as the reader charges them; a file refused leaves
// the budget as it was. How many of `files` fit one presentation.
std::size_t filesThatFit(int files, const std::function<void(Twx2Budget&)>& chargeFile)
{
    Twx2Budget budget;
    std::size_t fit = 0;
    for (int i = 0; i < files; ++i) {
        Twx2Budget charged = budget;
        try {
            chargeFile(charged);
        } catch (const BudgetRefusal&) {
            break;
        }
        budget = charged;
        ++fit;
    }
    return fit;
}

// Mixes of the kinds: those of real meetings fit whole, those that fill two kinds at once do
// not, though each kind alone stays within its own bound.
TEST(Twx2BudgetTest, MixesOfTheKindsFitTheSumAsTheyCostAtWriting)
{
    const std::uint64_t meetingPage = pageEngineBytes(401, 0, 400 * 12);
    struct Case {
        std::string name;
        int files;
        std::function<void(Twx2Budget&)> chargeFile;
        std::size_t fit;
    };
    const Case cases[] = {
        // 20 files of five pages of 400 strokes, each on a captured screen of 64 KB.
        {"heavy meeting", 20,
         [&](Twx2Budget& b) {
             for (int page = 0; page < 5; ++page) {
                 b.chargeSlides(meetingPage, "page");
                 b.chargeShownPicture(64 * 1024, "page");
             }
             b.chargeSlides(heavyFileEngineBytes(5 * 401), "page");
         },
         20},
        // 20 files of five pages of 60 strokes, each page on a screen with two photos of 150 KB.
        {"review", 20,
         [&](Twx2Budget& b) {
             for (int page = 0; page < 5; ++page) {
                 b.chargeSlides(pageEngineBytes(63, 0, 60 * 50), "page");
                 b.chargeShownPicture(3 * 150 * 1024, "page");
             }
         },
         20},
        // Twenty files each filling a twentieth of the slides' bound and of the shown pictures'.
        {"twentieths of two kinds", 20,
         [](Twx2Budget& b) {
             b.chargeSlides(kMaxEngineBytes / 20, "page");
             b.chargeShownPicture(kMaxShownPictureBytes / 20, "page");
         },
         8},
        // Each kind alone up to its own bound, cut-outs beside most of the slides.
        {"slides alone", 20, [](Twx2Budget& b) { b.chargeSlides(kMaxEngineBytes / 20, "page"); }, 20},
        {"cut-outs beside slides", 20,
         [](Twx2Budget& b) {
             b.chargeSlides(kMaxEngineBytes / 100 * 95 / 20, "page");
             b.chargeCutPixels(kMaxCutPixels / 20, "page");
         },
         20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filesThatFit(c.files, c.chargeFile), c.fit) << c.name;
}

// Each charge passes its kind's own bound first, then the sum, and says which.
TEST(Twx2BudgetTest, EachKindKeepsItsOwnBoundBesideTheSum)
{
    Twx2Budget budget;
    budget.chargeShownPicture(kMaxShownPictureBytes / 4, "p.png");
    EXPECT_EQ(budget.heldAtWritingBytes, heldAtWritingOfShownPicture(kMaxShownPictureBytes / 4));
    try {
        budget.chargeCutPixels(kMaxCutPixels + 1, "page_1.svg");
        ADD_FAILURE() << "charged past the bound of cut-out pixels";
    } catch (const BudgetRefusal& e) {
        EXPECT_EQ(e.bound(), "the files of the presentation hold more than 67108864 pixels of background cut-outs");
    }
    try {
        budget.chargeSlides(kMaxEngineBytes, "page_2.svg");
        ADD_FAILURE() << "charged past the sum";
    } catch (const BudgetRefusal& e) {
        EXPECT_STREQ(e.what(), ("page_2.svg: the files of the presentation hold more than " +
                                std::to_string(kMaxHeldAtWritingBytes) + " bytes held at writing")
                                   .c_str());
    }
}

} // namespace
