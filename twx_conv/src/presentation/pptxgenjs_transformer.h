#pragma once

#include "common/num.h"
#include "presentation/pptxgenjs_props.h"
#include "twx2/svg_attributes.h"
#include "twx2/svg_values.h"

#include <vector>

// The working box of one element while it is converted; lengths in points.
struct PptxgenjsTransformer {
    Num x, y, w, h;
    Num rotate = Num(0);
    Num lineWidth;
    std::vector<Point> points; // relative to (x, y)

    // Bounding box of the points, which become relative to its top-left corner.
    static PptxgenjsTransformer fromPoints(std::vector<Point> points, const Num& lineWidth);

    // Applies a transform list at once, as its pieces one after the other: the box keeps its
    // centre's image under their product, size, line width and points scale uniformly by the
    // product of their scales, and the rotation becomes the last one's. Shear and mirroring are
    // not kept. A list without pieces leaves the box as it is.
    void applyTransform(const TransformAttribute& transform);

    double inchX() const { return x.toDouble() / 72; }
    double inchY() const { return y.toDouble() / 72; }
    double inchW() const { return w.toDouble() / 72; }
    double inchH() const { return h.toDouble() / 72; }
    std::vector<PptxgenjsPoint> inchPoints() const;
};
