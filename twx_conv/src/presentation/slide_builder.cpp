/*
 * Converts parsed whiteboard pages into presentation slides. toPresentation sorts each container's
 * pages by page number and builds one slide per page through toSlide. toSlide turns the page's
 * background image into the slide background and sends every other element through toObject to an
 * overload for its kind. Each shape is sized by a PptxgenjsTransformer with its element transform
 * applied, and its stroke and fill opacity become transparency. Outline widths and slide sides are
 * clamped into the format's range, and objects outside its coordinate range are dropped with a
 * warning. Pictures are encoded through one PictureUris shared across the call.
 */
#include "presentation/slide_builder.h"

#include "common/log.h"
#include "presentation/pptxgenjs_transformer.h"
#include "twx2/twx2_utils.h"
#include "twx_conv/exceptions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace {

// Maps opacity 0..1 to transparency in percent: opacity 0.25 gives 100 - 25 = 75.
Num toTransparencyFromOpacity(const Num& opacity)
{
    return Num(100) - opacity * Num(100);
}

LineCapType pptxLineCap(StrokeLinecap linecap)
{
    switch (linecap) {
    case StrokeLinecap::round: return LineCapType::round;
    case StrokeLinecap::square: return LineCapType::square;
    // butt and inherit, and any value outside the enumerators, end as flat after the switch.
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
    // miter and inherit, and any value outside the enumerators, end as miter after the switch.
    case StrokeLinejoin::miter:
    case StrokeLinejoin::inherit: break;
    }
    return LineJoinType::miter;
}

// Reads the box in inches plus the rotation, so it must be called only after applyTransform has
// run.
PptxgenjsObjectBox boxOf(const PptxgenjsTransformer& transformer)
{
    return {transformer.inchX(), transformer.inchY(), transformer.inchW(), transformer.inchH(), transformer.rotate};
}

// Stroke opacity is multiplied by the element opacity before the conversion: 0.5 under 0.5 gives
// 0.25, which is transparency 75. The width comes from the transformer, read after the transform.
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

// A fill marked none gives nullopt; otherwise a solid fill whose opacity is combined as in
// lineProps.
std::optional<ShapeFillProps> fillProps(const FillAttribute& fill, const Num& opacity)
{
    if (fill.noneFlg)
        return std::nullopt;
    return ShapeFillProps{fill.color.toCodeString(), toTransparencyFromOpacity(fill.opacity * opacity), "solid"};
}

// A plain box in page units; rotation and the rest of the transform come later from
// applyTransform.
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

// Shared by every shape kind: applies the element transform to the given box, then reads box, line
// and fill. The points branch is compiled only for objects that have points.
template <typename Object, typename Element>
Object shapeObject(const Element& element, PptxgenjsTransformer transformer)
{
    transformer.applyTransform(element.transform);
    Object object;
    object.box = boxOf(transformer);
    object.line = lineProps(element.stroke, element.opacity, transformer);
    object.fill = fillProps(element.fill, element.opacity);
    if constexpr (requires { object.points; })
        object.points = transformer.inchPoints();
    return object;
}

PptxgenjsObject toObjectOf(const Twx2Container&, PictureUris&, const RectElement& rect)
{
    return shapeObject<PptxgenjsObjectRect>(
        rect, boxTransformer(rect.x.value, rect.y.value, rect.width.value, rect.height.value, rect.stroke.width.value));
}

// The element is centred while the box starts at its top-left corner: cx 50 with rx 10 gives x 40
// and width 20.
PptxgenjsObject toObjectOf(const Twx2Container&, PictureUris&, const EllipseElement& ellipse)
{
    const Num rx = ellipse.rx.value, ry = ellipse.ry.value;
    return shapeObject<PptxgenjsObjectOval>(ellipse,
                                            boxTransformer(ellipse.cx.value - rx, ellipse.cy.value - ry, Num(2) * rx,
                                                           Num(2) * ry, ellipse.stroke.width.value));
}

// The box needs a non-negative extent, so a line running left or up starts at its second end and
// is flipped: x1 10 and x2 4 give x 4, width 6 and flipH true.
PptxgenjsObject toObjectOf(const Twx2Container&, PictureUris&, const LineElement& line)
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

// The box and points of the triangle object both come from fromPoints over the element's points.
PptxgenjsObject toObjectOf(const Twx2Container&, PictureUris&, const PolygonElement& polygon)
{
    return shapeObject<PptxgenjsObjectTriangle>(
        polygon, PptxgenjsTransformer::fromPoints(polygon.points, polygon.stroke.width.value));
}

PptxgenjsObject toObjectOf(const Twx2Container&, PictureUris&, const PolylineElement& polyline)
{
    return shapeObject<PptxgenjsObjectFreeform>(
        polyline, PptxgenjsTransformer::fromPoints(polyline.points, polyline.stroke.width.value));
}

// An image has no outline, so the line width is 0, and its transparency uses the image opacity
// alone.
PptxgenjsObject toObjectOf(const Twx2Container& container, PictureUris& pictures, const ImageElement& image)
{
    auto transformer = boxTransformer(image.x.value, image.y.value, image.width.value, image.height.value, Num(0));
    transformer.applyTransform(image.transform);
    return PptxgenjsObjectImage{boxOf(transformer), pictures.of(container, image),
                                toTransparencyFromOpacity(image.opacity)};
}

// Ranges of the presentation format, in inches (914,400 EMU each) and points: a coordinate, an
// extent, a slide side and an outline width outside them make a file that readers refuse.
constexpr double kMaxCoordinate = 27'273'042'316'900.0 / 914'400;
// Slide sides in inches; a page outside these sides is clamped, not dropped.
constexpr double kMinSlideSide = 1;
constexpr double kMaxSlideSide = 56;
constexpr std::int64_t kMaxLineWidth = 1584;

// Negative positions are allowed, down to the same magnitude.
bool isCoordinate(double value)
{
    return std::abs(value) <= kMaxCoordinate;
}
// Widths and heights must also be non-negative.
bool isExtent(double value)
{
    return value >= 0 && value <= kMaxCoordinate;
}

template <typename Object>
bool fitsFormat(const Object& object)
{
    const PptxgenjsObjectBox& box = object.box;
    if (!isCoordinate(box.x) || !isCoordinate(box.y) || !isExtent(box.w) || !isExtent(box.h))
        return false;
    if constexpr (requires { object.points; }) {
        for (const PptxgenjsPoint& point : object.points) {
            if (!isCoordinate(point.x) || !isCoordinate(point.y))
                return false;
        }
    }
    return true;
}

template <typename Object>
void clampLineWidth(Object& object)
{
    if constexpr (requires { object.line.width; }) {
        if (object.line.width.toDouble() > kMaxLineWidth)
            object.line.width = Num(kMaxLineWidth);
        else if (object.line.width.toDouble() < 0)
            object.line.width = Num(0);
    }
}

// Page order: by the number in page_<number>.svg; names without one after them, by code unit.
struct PageNumber {
    std::string_view digits; // without leading zeros; empty for page 0
    bool numbered = false;
};

// page_007.svg gives digits 7 and is numbered; page_000.svg gives empty digits and is numbered as
// page 0; page_.svg, page_1a.svg and any other name are unnumbered.
PageNumber pageNumber(std::string_view name)
{
    constexpr std::string_view kPrefix = "page_", kSuffix = ".svg";
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix) || name.size() == kPrefix.size() + kSuffix.size())
        return {};
    std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    // For all zeros, find_first_not_of returns npos, so min removes the whole string.
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
    return {digits, true};
}

// Numbered pages come first. Between two numbers, fewer digits means smaller, so page_9 sorts
// before page_10 without parsing, and long numbers cannot overflow. Equal numbers such as page_1
// and page_01, and all unnumbered names, fall back to filename order.
bool pageBefore(const Twx2Page* a, const Twx2Page* b)
{
    const PageNumber na = pageNumber(a->filename), nb = pageNumber(b->filename);
    if (na.numbered != nb.numbered)
        return na.numbered;
    if (na.numbered && na.digits != nb.digits) {
        if (na.digits.size() != nb.digits.size())
            return na.digits.size() < nb.digits.size();
        return na.digits < nb.digits;
    }
    return a->filename < b->filename;
}

} // namespace

namespace SlideBuilder {

// Uses a fresh PictureUris, so pictures are shared only within this one call.
PptxgenjsPresentation toPresentation(std::span<const Twx2Container> containers)
{
    PictureUris pictures;
    return toPresentation(containers, pictures);
}

PptxgenjsPresentation toPresentation(std::span<const Twx2Container> containers, PictureUris& pictures)
{
    PptxgenjsPresentation presentation;
    for (const Twx2Container& container : containers) {
        // Sorts pointers so that the pages themselves are not copied.
        std::vector<const Twx2Page*> pages;
        pages.reserve(container.pages.size());
        for (const Twx2Page& page : container.pages)
            pages.push_back(&page);
        std::stable_sort(pages.begin(), pages.end(), pageBefore);
        for (const Twx2Page* page : pages) {
            try {
                presentation.slides.push_back(toSlide(container, *page, pictures));
            } catch (const UnsupportedContentError& e) {
                throw UnsupportedContentError(page->filename + ": " + e.what());
            }
        }
    }
    // Options are always built from a default PresentationOption.
    presentation.options = PptxgenjsPresentationOption::fromPresentationOption(PresentationOption{});
    return presentation;
}

PptxgenjsSlide toSlide(const Twx2Container& container, const Twx2Page& page)
{
    PictureUris pictures;
    return toSlide(container, page, pictures);
}

PptxgenjsSlide toSlide(const Twx2Container& container, const Twx2Page& page, PictureUris& pictures)
{
    PptxgenjsSlide slide;
    slide.objects.reserve(page.svg.children.size());
    const ImageElement* background = Twx2Utils::backgroundOf(page.svg);
    // Children are walked in order, so objects keep the page's stacking.
    for (const ChildElement& child : page.svg.children) {
        // get_if yields null for every child that is not an image, so only the exact element
        // returned by backgroundOf matches, by address.
        if (background && std::get_if<ImageElement>(&child) == background) {
            if (const DataUri* shown = pictures.background(container, *background)) {
                slide.background = *shown;
            } else {
                // As a picture that does not decode: the page goes on without it.
                Log::warn("Background left out: nothing of its picture shows on the page.", [&] {
                    return nlohmann::ordered_json{{"page", page.filename}, {"href", background->href}};
                });
            }
            continue;
        }
        // The width is clamped before the fit check, so an outline width alone never drops an
        // object.
        PptxgenjsObject object = toObject(container, child, pictures);
        const bool fits = std::visit(
            [](auto& o) {
                clampLineWidth(o);
                return fitsFormat(o);
            },
            object);
        if (!fits) {
            Log::warn("Object outside the presentation's coordinate range left out.", [&] {
                return nlohmann::ordered_json{{"page", page.filename},
                                              {"id", std::visit([](const auto& e) { return e.id; }, child)}};
            });
            continue;
        }
        slide.objects.push_back(std::move(object));
    }
    // Page points become inches at 72 per inch and are then clamped: 720 points gives 10 inches,
    // and 5000 points gives 56.
    slide.width = std::clamp(page.svg.width.value.toDouble() / 72, kMinSlideSide, kMaxSlideSide);
    slide.height = std::clamp(page.svg.height.value.toDouble() / 72, kMinSlideSide, kMaxSlideSide);
    Log::verbose("PptxgenjsLibrary::_toSlide", [&] {
        return nlohmann::ordered_json{{"width", slide.width},
                                      {"height", slide.height},
                                      {"objects", std::to_string(slide.objects.size()) + " items"},
                                      {"background", slide.background ? "isset" : "none"}};
    });
    return slide;
}

PptxgenjsObject toObject(const Twx2Container& container, const ChildElement& element, PictureUris& pictures)
{
    // Picks the toObjectOf overload for the element's kind at compile time.
    return std::visit([&](const auto& e) { return toObjectOf(container, pictures, e); }, element);
}

} // namespace SlideBuilder
