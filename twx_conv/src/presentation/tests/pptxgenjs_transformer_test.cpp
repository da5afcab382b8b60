/*
 * Checks that applying a whole transform list at once moves a box as applying its pieces one by
 * one does, and that a single matrix moves, scales and rotates a fixed triangle's box, line width
 * and points as expected. polyline builds the shared starting shape, and expectSameBox compares
 * every field and point within a tolerance.
 */
#include "presentation/pptxgenjs_transformer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

PptxgenjsTransformer polyline()
{
    return PptxgenjsTransformer::fromPoints({{Num(10), Num(20)}, {Num(50), Num(20)}, {Num(30), Num(60)}}, Num(3));
}

void expectSameBox(const PptxgenjsTransformer& actual, const PptxgenjsTransformer& expected, const std::string& text)
{
    const auto near = [&](const Num& a, const Num& b, const char* what) {
        // The tolerance grows with the expected value: 1e-9 absolute near zero and 1e-9 relative
        // for large values, so rounding across composed matrices still passes.
        EXPECT_NEAR(a.toDouble(), b.toDouble(), 1e-9 * (1 + std::abs(b.toDouble()))) << what << " of " << text;
    };
    near(actual.x, expected.x, "x");
    near(actual.y, expected.y, "y");
    near(actual.w, expected.w, "w");
    near(actual.h, expected.h, "h");
    near(actual.rotate, expected.rotate, "rotate");
    near(actual.lineWidth, expected.lineWidth, "line width");
    // ASSERT stops here when the point counts differ, so the loop below never indexes past either
    // list.
    ASSERT_EQ(actual.points.size(), expected.points.size());
    for (std::size_t i = 0; i < actual.points.size(); ++i) {
        near(actual.points[i].x, expected.points[i].x, "point x");
        near(actual.points[i].y, expected.points[i].y, "point y");
    }
}

// A list applied at once moves the box as its pieces applied one after the other did.
TEST(PptxgenjsTransformerTest, ListAppliesAsItsPiecesInTurn)
{
    const std::vector<std::vector<std::string>> lists = {
        {"matrix(2,0,0,2,10,-5)", "matrix(0,1,-1,0,3,4)", "matrix(0.5,0,0,0.5,-7,1)"},
        {"matrix(0,-3,3,0,100,0)", "matrix(1,0,0,1,-20,40)"},
        {"matrix(0.8,0.6,-0.6,0.8,5,5)", "matrix(1,0.5,0.25,1,0,0)", "matrix(-1,0,0,1,0,0)", "matrix(2,0,0,3,1,1)"},
        {"matrix(1,,,,,)", "matrix(1,0,0,1,7,9)"},
    };
    for (const auto& list : lists) {
        PptxgenjsTransformer stepwise = polyline();
        std::string text;
        for (const std::string& piece : list) {
            stepwise.applyTransform(TransformAttribute::fromString(piece));
            // Pieces are joined with spaces, a trailing one included, so the whole list parses as
            // one attribute.
            text += piece + " ";
        }
        PptxgenjsTransformer composed = polyline();
        composed.applyTransform(TransformAttribute::fromString(text));
        expectSameBox(composed, stepwise, text);
    }
}

// One piece: the centre's image keeps the box centred, the size scales by sqrt(a² + c²) and
// the rotation is the matrix's.
TEST(PptxgenjsTransformerTest, OnePieceMovesTheCentreAndScales)
{
    PptxgenjsTransformer box = polyline(); // 10,20 40 x 40, centre 30,40
    box.applyTransform(TransformAttribute::fromString("matrix(0,2,-2,0,5,0)"));
    // Centre (30, 40) -> (-80 + 5, 60); size 80.
    EXPECT_DOUBLE_EQ(box.x.toDouble(), -75 - 40);
    EXPECT_DOUBLE_EQ(box.y.toDouble(), 60 - 40);
    EXPECT_DOUBLE_EQ(box.w.toDouble(), 80);
    EXPECT_DOUBLE_EQ(box.h.toDouble(), 80);
    EXPECT_DOUBLE_EQ(box.rotate.toDouble(), 90);
    // The line width scales with the box: 3 × 2 = 6.
    EXPECT_DOUBLE_EQ(box.lineWidth.toDouble(), 6);
    // Point 1 lies 40 right of the box's left edge, and scaled by 2 it reads 80, so points stay
    // relative to the box.
    EXPECT_DOUBLE_EQ(box.points[1].x.toDouble(), 80);

    PptxgenjsTransformer untouched = polyline();
    // An attribute with no pieces must leave every field unchanged.
    untouched.applyTransform(TransformAttribute{});
    expectSameBox(untouched, polyline(), "no pieces");
}

} // namespace
