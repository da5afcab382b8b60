/*
 * Tests TransformAttribute::fromString, which folds a list of matrix() pieces into one product
 * matrix with a piece count, a scale, a rotation and a usable flag. They also test splitText's cap
 * on parts. They check the order in which pieces compose, that very long lists still give one
 * matrix, and that the first unreadable piece sets the exception message. They also check that
 * usable needs every piece and the product within bounds, and that a capped split leaves the rest
 * in its last part.
 */
#include "twx2/svg_attributes.h"

#include "common/text_split.h"
#include "test_twx2_files.h"
#include "twx_conv/exceptions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testfiles::repeated;

// Compares the product's entries a to f with expected in order, as doubles; entries past
// expected's length are not checked.
void expectProduct(const TransformAttribute& transform, std::initializer_list<double> expected)
{
    const TransformMatrix& m = transform.product;
    const double actual[] = {m.a.toDouble(), m.b.toDouble(), m.c.toDouble(),
                             m.d.toDouble(), m.e.toDouble(), m.f.toDouble()};
    std::size_t i = 0;
    for (const double value : expected) {
        EXPECT_DOUBLE_EQ(actual[i], value) << "entry " << i;
        ++i;
    }
}

TEST(TransformAttributeTest, ComposesThePiecesInTheOrderTheyAreApplied)
{
    // Scale by 2 and move, then turn a quarter: (x, y) -> (2x + 10, 2y - 5) -> (-(2y - 5), 2x + 10).
    const auto transform = TransformAttribute::fromString("matrix(2,0,0,2,10,-5) matrix(0,1,-1,0,0,0)");
    EXPECT_EQ(transform.pieces, 2u);
    // With x' = ax + cy + e and y' = bx + dy + f, these entries map (x, y) to (-2y + 5, 2x + 10),
    // the result traced above.
    expectProduct(transform, {0, 2, -2, 0, 5, 10});
    // The scale and rotation are read from the product: a quarter turn scaled by 2.
    EXPECT_DOUBLE_EQ(transform.scale, 2);
    EXPECT_DOUBLE_EQ(transform.rotationDegrees(), 90);
    EXPECT_TRUE(transform.usable);

    // One piece keeps its numbers as written.
    const auto single = TransformAttribute::fromString("matrix(2,0,0,2,10,-5)");
    EXPECT_EQ(single.product,
              (TransformMatrix{TransformMethod::matrix, Num(2), Num(0), Num(0), Num(2), Num(10), Num(-5)}));
}

// Hundreds of thousands of pieces are read into one matrix, malformed ones as a single one is.
TEST(TransformAttributeTest, ManyPiecesGiveOneMatrix)
{
    const auto halving =
        TransformAttribute::fromString(repeated("matrix(2,0,0,2,1,0) matrix(0.5,0,0,0.5,-0.5,0) ", 50'000));
    EXPECT_EQ(halving.pieces, 100'000u);
    // Each pair maps x to 2x + 1 and then to 0.5(2x + 1) - 0.5 = x, so 100,000 pieces still give
    // the identity.
    expectProduct(halving, {1, 0, 0, 1, 0, 0});
    EXPECT_DOUBLE_EQ(halving.scale, 1);
    EXPECT_TRUE(halving.usable);

    // matrix(1,,,,,) reads as matrix(1,0,0,0,0,0), so any number of them is that matrix.
    const auto sparse = TransformAttribute::fromString(repeated("matrix(1,,,,,)", 100'000));
    EXPECT_EQ(sparse.pieces, 100'000u);
    expectProduct(sparse, {1, 0, 0, 0, 0, 0});
    EXPECT_TRUE(sparse.usable);
}

TEST(TransformAttributeTest, FirstPieceThatCannotBeReadDecides)
{
    struct Case {
        std::string text;
        std::string message;
    };
    // The bad piece follows 20,000 good ones, so the message has to come from wherever the failing
    // piece sits.
    const std::string many = repeated("matrix(1,0,0,1,0,0)", 20'000);
    // A known but unsupported name is named in the message, while an unknown one such as skew
    // reads as null. A million commas give far more than 6 values, and unclosed "matrix(" pieces
    // give none.
    const Case cases[] = {
        {many + " rotate(45)", "Unsupported TransformMethod name. (TransformMethod.rotate)"},
        {many + " matrix(1,0,0,1,0)", "Transform-matrix method requires 6 specified values."},
        {"matrix(" + std::string(1'000'000, ',') + ")", "Transform-matrix method requires 6 specified values."},
        {"skew(1) matrix(1,0,0,1,0,0)", "Unsupported TransformMethod name. (null)"},
        {repeated("matrix(", 200'000), "There are no specified values that can be parsed."},
    };
    for (const auto& c : cases) {
        try {
            TransformAttribute::fromString(c.text);
            // Reached only when nothing was thrown; the expected message shows in the failure.
            ADD_FAILURE() << c.message;
        } catch (const SvgTransformParseException& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

// A piece without usable geometry anywhere in the list leaves the element out, however well the
// product turns out.
TEST(TransformAttributeTest, UsableOnlyWhenEveryPieceIs)
{
    // The first piece's determinant is 0·1 - 1·0 = 0.
    EXPECT_FALSE(TransformAttribute::fromString("matrix(0,1,0,1,0,0) matrix(1,0,0,1,0,0)").usable);
    // Numbers are written without exponents: 10^120, then 10^-120.
    const std::string huge = "1" + std::string(120, '0');
    const std::string tiny = "0." + std::string(119, '0') + "1";
    const auto balanced =
        TransformAttribute::fromString("matrix(" + huge + ",0,0,1,0,0) matrix(" + tiny + ",0,0,1,0,0)");
    EXPECT_FALSE(balanced.usable);
    // The product's a is 10^120 times 10^-120, close to 1, yet the 10^120 piece alone makes the
    // list unusable.
    EXPECT_NEAR(balanced.product.a.toDouble(), 1, 1e-9);
    const std::string large = "1" + std::string(40, '0');
    // Two pieces of 10^40 give 10^80 in a, which is still usable.
    EXPECT_TRUE(
        TransformAttribute::fromString("matrix(" + large + ",0,0,1,0,0) matrix(" + large + ",0,0,1,0,0)").usable);
    // Each piece within the bounds, their product past them.
    const std::string piece = "matrix(" + large + ",0,0," + large + ",0,0) ";
    // Three such pieces give 10^120 in a and d.
    EXPECT_FALSE(TransformAttribute::fromString(piece + piece + piece).usable);
    // 400 pieces scaling by 10 give 10^400.
    EXPECT_FALSE(TransformAttribute::fromString(repeated("matrix(10,0,0,10,0,0) ", 400)).usable);
}

TEST(SplitTextTest, StopsAtTheWantedParts)
{
    // Adjacent separators keep an empty part between them.
    EXPECT_EQ(splitText("a,,b", ','), (std::vector<std::string_view>{"a", "", "b"}));
    // Once the cap is reached, the last part holds the rest unsplit.
    EXPECT_EQ(splitText("a,b,c,d", ',', 3), (std::vector<std::string_view>{"a", "b", "c,d"}));
    EXPECT_EQ(splitText("a,b", ',', 3), (std::vector<std::string_view>{"a", "b"}));
    const std::string commas(16 * 1024 * 1024, ',');
    const auto parts = splitText(commas, ',', 5);
    ASSERT_EQ(parts.size(), 5u);
    // Sixteen MiB of commas capped at 5 parts give four empty parts, with the remaining size minus
    // 4 commas in the fifth.
    EXPECT_EQ(parts.back().size(), commas.size() - 4);
}

} // namespace
