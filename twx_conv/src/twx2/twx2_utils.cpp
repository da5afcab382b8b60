#include "twx2/twx2_utils.h"

#include "twx2/twx2_limits.h"

#include <QBuffer>
#include <QImageReader>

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

// A reader of the picture's own type, within the allocation limit.
struct PictureReader {
    explicit PictureReader(const Twx2Image& picture)
        : format(QByteArray::fromStdString(picture.mimeType.substr(picture.mimeType.find('/') + 1)))
    {
        input.setData(picture.data);
        input.open(QIODevice::ReadOnly);
        reader.setDevice(&input);
        reader.setFormat(format);
        reader.setDecideFormatFromContent(false);
        reader.setAllocationLimit(Twx2Limits::kMaxPictureAllocationMiB);
    }

    QByteArray format;
    QBuffer input;
    QImageReader reader;
};

} // namespace

namespace Twx2Utils {

PictureHeader readPictureHeader(const Twx2Image& picture)
{
    PictureReader reading(picture);
    const QSize size = reading.reader.size();
    if (!size.isValid() || size.isEmpty())
        return {{},
                "not a " + reading.format.toStdString() + " picture: " + reading.reader.errorString().toStdString()};
    return {size, std::nullopt};
}

DecodedPicture decodePicture(const Twx2Image& picture)
{
    PictureReader reading(picture);
    QImage image = reading.reader.read();
    if (image.isNull()) {
        return {{},
                "the " + reading.format.toStdString() +
                    " picture does not decode: " + reading.reader.errorString().toStdString()};
    }
    return {std::move(image), std::nullopt};
}

const ImageElement* backgroundOf(const SvgElement& page)
{
    for (const ChildElement& child : page.children) {
        const auto* image = std::get_if<ImageElement>(&child);
        if (image && image->id.starts_with("background"))
            return image;
    }
    return nullptr;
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
    if (!picture.copy(rect.left, rect.top, rect.width, rect.height).save(&output, "PNG", kFastestPngQuality))
        return std::nullopt;
    return png;
}

} // namespace Twx2Utils
