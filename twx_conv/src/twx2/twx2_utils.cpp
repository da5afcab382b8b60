#include "twx2/twx2_utils.h"

#include <QBuffer>
#include <QColorSpace>

#include <algorithm>
#include <cmath>

namespace {

// Truncation toward zero, saturated to the int range (NaN gives 0).
int truncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

// The rectangle of a picture of whole bytes a pixel, sharing its pixels: cutting it copies
// nothing, so a round of cut-outs being encoded holds no more than the pictures it is cut from.
QImage view(const QImage& picture, const Twx2Utils::CutRect& rect)
{
    const qsizetype offset = rect.top * picture.bytesPerLine() + rect.left * (picture.depth() / 8);
    QImage view(picture.constBits() + offset, rect.width, rect.height, picture.bytesPerLine(), picture.format());
    view.setColorTable(picture.colorTable());
    view.setColorSpace(picture.colorSpace());
    view.setDotsPerMeterX(picture.dotsPerMeterX());
    view.setDotsPerMeterY(picture.dotsPerMeterY());
    return view;
}

} // namespace

namespace Twx2Utils {

bool isBackground(const ImageElement& image)
{
    return image.id.starts_with("background");
}

const ImageElement* backgroundOf(const SvgElement& page)
{
    const std::vector<const ImageElement*> backgrounds = backgroundsOf(page);
    return backgrounds.empty() ? nullptr : backgrounds.front();
}

std::vector<const ImageElement*> backgroundsOf(const SvgElement& page)
{
    std::vector<const ImageElement*> backgrounds;
    for (const ChildElement& child : page.children) {
        const auto* image = std::get_if<ImageElement>(&child);
        if (image && isBackground(*image))
            backgrounds.push_back(image);
    }
    return backgrounds;
}

std::optional<CutRect> cutRect(QSize pictureSize, const ImageElement& element, std::optional<Num> screenWidth,
                               std::optional<Num> screenHeight)
{
    if (pictureSize.isEmpty())
        return std::nullopt;
    CutRect rect;
    rect.left = std::clamp(truncateToInt(-element.x.value.toDouble()), 0, pictureSize.width() - 1);
    rect.top = std::clamp(truncateToInt(-element.y.value.toDouble()), 0, pictureSize.height() - 1);
    rect.width = std::min(screenWidth ? truncateToInt(screenWidth->toDouble()) : 0, pictureSize.width() - rect.left);
    rect.height = std::min(screenHeight ? truncateToInt(screenHeight->toDouble()) : 0, pictureSize.height() - rect.top);
    if (rect.width <= 0 || rect.height <= 0)
        return std::nullopt;
    return rect;
}

bool isWhole(const CutRect& rect, QSize pictureSize)
{
    return rect.left == 0 && rect.top == 0 && rect.width == pictureSize.width() && rect.height == pictureSize.height();
}

std::optional<QByteArray> encodeCut(const QImage& picture, const CutRect& rect)
{
    QByteArray png;
    QBuffer output(&png);
    output.open(QIODevice::WriteOnly);
    // The fastest deflate level: the presentation's size matters less than the conversion's time.
    constexpr int kFastestPngQuality = 80; // deflate level 1
    const QImage cut =
        picture.depth() < 8 ? picture.copy(rect.left, rect.top, rect.width, rect.height) : view(picture, rect);
    if (!cut.save(&output, "PNG", kFastestPngQuality))
        return std::nullopt;
    return png;
}

} // namespace Twx2Utils
