/*
 * Keeps the box in points of one element being converted: fromPoints sets the box around a point
 * list and makes the points relative to its top-left corner, applyTransform moves and scales the
 * box and its points by a transform list, and the inch accessors and inchPoints give the results
 * to the generator.
 */
#include "presentation/pptxgenjs_transformer.h"

#include <algorithm>

PptxgenjsTransformer PptxgenjsTransformer::fromPoints(std::vector<Point> points, const Num& lineWidth)
{
    PptxgenjsTransformer transformer;
    transformer.lineWidth = lineWidth;
    // An empty list leaves the box at its default values.
    if (!points.empty()) {
        Num minX = points.front().x, minY = points.front().y;
        Num maxX = minX, maxY = minY;
        // Bounds are compared as doubles, but the original Num values are kept: points (10,20) and
        // (30,5) give x 10, y 5, w 20, h 15 and relative points (0,15) and (20,0).
        for (const Point& p : points) {
            if (p.x.toDouble() < minX.toDouble())
                minX = p.x;
            if (p.y.toDouble() < minY.toDouble())
                minY = p.y;
            if (p.x.toDouble() > maxX.toDouble())
                maxX = p.x;
            if (p.y.toDouble() > maxY.toDouble())
                maxY = p.y;
        }
        transformer.x = minX;
        transformer.y = minY;
        transformer.w = maxX - minX;
        transformer.h = maxY - minY;
        for (Point& p : points)
            p = {p.x - minX, p.y - minY};
    }
    transformer.points = std::move(points);
    return transformer;
}

void PptxgenjsTransformer::applyTransform(const TransformAttribute& transform)
{
    if (transform.pieces == 0)
        return;
    const TransformMatrix& matrix = transform.product;
    const double s = transform.scale;
    const double a = matrix.a.toDouble(), b = matrix.b.toDouble(), c = matrix.c.toDouble(), d = matrix.d.toDouble();
    const double oldW = w.toDouble(), oldH = h.toDouble();
    const double cx = x.toDouble() + oldW / 2;
    const double cy = y.toDouble() + oldH / 2;
    // (tx, ty) is how far the product moves the box's centre.
    const double tx = a * cx + c * cy + matrix.e.toDouble() - cx;
    const double ty = b * cx + d * cy + matrix.f.toDouble() - cy;
    // The box is scaled about its centre and then moved by that amount: x 0, w 10 under a uniform
    // scale of 2 gives centre 5, tx 5, x 0 + 5 - 5 = 0 and w 20, centred on 10.
    x = Num(x.toDouble() + (tx - (oldW * s - oldW) / 2));
    y = Num(y.toDouble() + (ty - (oldH * s - oldH) / 2));
    w = w * Num(s);
    h = h * Num(s);
    lineWidth = lineWidth * Num(s);
    // The rotation replaces any earlier one and is not added to it.
    rotate = Num(transform.rotationDegrees());
    // Points are relative to the top-left corner, so scaling them by s keeps them inside the
    // scaled box.
    for (Point& p : points)
        p = {p.x * Num(s), p.y * Num(s)};
}

std::vector<PptxgenjsPoint> PptxgenjsTransformer::inchPoints() const
{
    std::vector<PptxgenjsPoint> result;
    result.reserve(points.size());
    for (const Point& p : points)
        result.push_back(PptxgenjsPoint::fromPt(p.x, p.y));
    return result;
}
