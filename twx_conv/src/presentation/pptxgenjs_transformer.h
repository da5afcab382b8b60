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

    // Applies one matrix: the box keeps its centre's image, size and line width scale
    // uniformly, and the rotation becomes the matrix's. Shear and mirroring are not kept.
    void calculateTransfromMatrix(const TransformMatrix& matrix);

    double inchX() const { return x.toDouble() / 72; }
    double inchY() const { return y.toDouble() / 72; }
    double inchW() const { return w.toDouble() / 72; }
    double inchH() const { return h.toDouble() / 72; }
    std::vector<PptxgenjsPoint> inchPoints() const;
};
