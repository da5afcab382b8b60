#include "presentation/slide_builder.h"

#include "common/exceptions.h"
#include "common/log.h"
#include "presentation/pptxgenjs_transformer.h"
#include "twx2/twx2_utils.h"

#include <algorithm>

namespace {

Num toTransparencyFromOpacity(const Num& opacity) { return Num(100) - opacity * Num(100); }

LineCapType pptxLineCap(StrokeLinecap linecap)
{
    switch (linecap) {
    case StrokeLinecap::round: return LineCapType::round;
    case StrokeLinecap::square: return LineCapType::square;
    case StrokeLinecap::butt:
    case StrokeLinecap::inherit: break;
    }
    return LineCapType::flat;
}

LineJoinType pptxLineJoin(StrokeLinejoin linejoin)
{
    switch (linejoin) {
    case StrokeLinejoin::round: return LineJoinType::round;
    case StrokeLinejoin::bevel: return LineJoinType::bevel;
    case StrokeLinejoin::miter:
    case StrokeLinejoin::inherit: break;
    }
    return LineJoinType::miter;
}

void applyTransform(PptxgenjsTransformer& transformer, const TransformAttribute& transform)
{
    for (const TransformMatrix& matrix : transform.transforms) {
        if (matrix.method != TransformMethod::matrix)
            throw UnsupportedContentError("Unsupported transfrom method.(" + enumToString(matrix.method) + ")");
        transformer.calculateTransfromMatrix(matrix);
    }
}

PptxgenjsObjectBox boxOf(const PptxgenjsTransformer& transformer)
{
    return {transformer.inchX(), transformer.inchY(), transformer.inchW(), transformer.inchH(), transformer.rotate};
}

ShapeLineProps lineProps(const StrokeAttribute& stroke, const Num& opacity, const PptxgenjsTransformer& transformer)
{
    ShapeLineProps line;
    line.color = stroke.color.toCodeString();
    line.transparency = toTransparencyFromOpacity(stroke.opacity * opacity);
    line.width = transformer.lineWidth;
    line.lineCapType = pptxLineCap(stroke.linecap);
    line.lineJoinType = pptxLineJoin(stroke.linejoin);
    return line;
}

std::optional<ShapeFillProps> fillProps(const FillAttribute& fill, const Num& opacity)
{
    if (fill.noneFlg)
        return std::nullopt;
    return ShapeFillProps{fill.color.toCodeString(), toTransparencyFromOpacity(fill.opacity * opacity), "solid"};
}

std::string imageData(const Twx2Container& container, const ImageElement& image, bool isCrop)
{
    auto data = Twx2Utils::getImageBase64String(container.images, image, isCrop, container.screenWidth,
                                                container.screenHeight);
    if (!data)
        throw UnsupportedContentError("Unsupported image data.(" + image.href + ")");
    return std::move(*data);
}

PptxgenjsTransformer boxTransformer(const Num& x, const Num& y, const Num& w, const Num& h, const Num& lineWidth)
{
    PptxgenjsTransformer transformer;
    transformer.x = x;
    transformer.y = y;
    transformer.w = w;
    transformer.h = h;
    transformer.lineWidth = lineWidth;
    return transformer;
}

template<typename Object, typename Element>
Object shapeObject(const Element& element, PptxgenjsTransformer transformer)
{
    applyTransform(transformer, element.transform);
    Object object;
    object.box = boxOf(transformer);
    object.line = lineProps(element.stroke, element.opacity, transformer);
    object.fill = fillProps(element.fill, element.opacity);
    if constexpr (requires { object.points; })
        object.points = transformer.inchPoints();
    return object;
}

PptxgenjsObject toObjectOf(const Twx2Container&, const RectElement& rect)
{
    return shapeObject<PptxgenjsObjectRect>(
        rect, boxTransformer(rect.x.value, rect.y.value, rect.width.value, rect.height.value, rect.stroke.width.value));
}

PptxgenjsObject toObjectOf(const Twx2Container&, const EllipseElement& ellipse)
{
    const Num rx = ellipse.rx.value, ry = ellipse.ry.value;
    return shapeObject<PptxgenjsObjectOval>(ellipse, boxTransformer(ellipse.cx.value - rx, ellipse.cy.value - ry,
                                                                    Num(2) * rx, Num(2) * ry, ellipse.stroke.width.value));
}

PptxgenjsObject toObjectOf(const Twx2Container&, const LineElement& line)
{
    const Num dx = line.x2.value - line.x1.value;
    const Num dy = line.y2.value - line.y1.value;
    const bool flipH = dx.toDouble() < 0;
    const bool flipV = dy.toDouble() < 0;
    auto object = shapeObject<PptxgenjsObjectLine>(
        line, boxTransformer(flipH ? line.x2.value : line.x1.value, flipV ? line.y2.value : line.y1.value,
                             flipH ? Num(0) - dx : dx, flipV ? Num(0) - dy : dy, line.stroke.width.value));
    object.flipH = flipH;
    object.flipV = flipV;
    return object;
}

PptxgenjsObject toObjectOf(const Twx2Container&, const PolygonElement& polygon)
{
    return shapeObject<PptxgenjsObjectTriangle>(polygon,
                                                PptxgenjsTransformer::fromPoints(polygon.points, polygon.stroke.width.value));
}

PptxgenjsObject toObjectOf(const Twx2Container&, const PolylineElement& polyline)
{
    return shapeObject<PptxgenjsObjectFreeform>(
        polyline, PptxgenjsTransformer::fromPoints(polyline.points, polyline.stroke.width.value));
}

PptxgenjsObject toObjectOf(const Twx2Container& container, const ImageElement& image)
{
    auto transformer = boxTransformer(image.x.value, image.y.value, image.width.value, image.height.value, Num(0));
    applyTransform(transformer, image.transform);
    return PptxgenjsObjectImage{boxOf(transformer), imageData(container, image, false),
                                toTransparencyFromOpacity(image.opacity)};
}

} // namespace

namespace SlideBuilder {

PptxgenjsPresentation toPresentation(const std::vector<Twx2Container>& containers)
{
    PptxgenjsPresentation presentation;
    for (const Twx2Container& container : containers) {
        std::vector<const Twx2Page*> pages;
        pages.reserve(container.pages.size());
        for (const Twx2Page& page : container.pages)
            pages.push_back(&page);
        std::stable_sort(pages.begin(), pages.end(),
                         [](const Twx2Page* a, const Twx2Page* b) { return a->filename < b->filename; });
        for (const Twx2Page* page : pages)
            presentation.slides.push_back(toSlide(container, *page));
    }
    presentation.options = PptxgenjsPresentationOption::fromPresentationOption(PresentationOption{});
    return presentation;
}

PptxgenjsSlide toSlide(const Twx2Container& container, const Twx2Page& page)
{
    PptxgenjsSlide slide;
    slide.objects.reserve(page.svg.children.size());
    for (const ChildElement& child : page.svg.children) {
        const auto* image = std::get_if<ImageElement>(&child);
        if (!slide.background && image && image->id.starts_with("background")) {
            slide.background = imageData(container, *image, true);
            continue;
        }
        slide.objects.push_back(toObject(container, child));
    }
    slide.width = page.svg.width.value.toDouble() / 72;
    slide.height = page.svg.height.value.toDouble() / 72;
    Log::verbose("PptxgenjsLibrary::_toSlide",
                 nlohmann::ordered_json{{"width", slide.width},
                                        {"height", slide.height},
                                        {"objects", std::to_string(slide.objects.size()) + " items"},
                                        {"background", slide.background ? "isset" : "none"}});
    return slide;
}

PptxgenjsObject toObject(const Twx2Container& container, const ChildElement& element)
{
    return std::visit([&](const auto& e) { return toObjectOf(container, e); }, element);
}

} // namespace SlideBuilder
