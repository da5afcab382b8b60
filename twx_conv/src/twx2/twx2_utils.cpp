#include "twx2/twx2_utils.h"

#include "twx2/twx2_limits.h"
#include "twx_conv/exceptions.h"

#include <QBuffer>
#include <QImage>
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

QByteArray cropToPng(const Twx2Image& picture, const ImageElement& element, std::optional<Num> screenWidth,
                     std::optional<Num> screenHeight)
{
    const std::string failure = "Unsupported image data.(" + element.href + ")";
    QBuffer input;
    input.setData(picture.data);
    input.open(QIODevice::ReadOnly);
    // Only PNG is decoded, within the allocation limit that the picture passed when it was read.
    QImageReader reader(&input, "png");
    reader.setDecideFormatFromContent(false);
    reader.setAllocationLimit(Twx2Limits::kMaxPictureAllocationMiB);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        throw UnsupportedContentError(failure);

    const int left = std::clamp(truncateToInt(-element.x.value.toDouble()), 0, size.width() - 1);
    const int top = std::clamp(truncateToInt(-element.y.value.toDouble()), 0, size.height() - 1);
    const int width = std::min(screenWidth ? truncateToInt(screenWidth->toDouble()) : 0, size.width() - left);
    const int height = std::min(screenHeight ? truncateToInt(screenHeight->toDouble()) : 0, size.height() - top);
    if (width <= 0 || height <= 0)
        throw UnsupportedContentError(failure);
    // The usual background already has the screen's size: the cut-out is the stored file itself
    // (checked to decode when it was read), which saves decoding and encoding it again.
    if (left == 0 && top == 0 && width == size.width() && height == size.height())
        return picture.data;
    const QImage image = reader.read();
    if (image.isNull())
        throw UnsupportedContentError(failure);

    QByteArray png;
    QBuffer output(&png);
    output.open(QIODevice::WriteOnly);
    // The fastest deflate level: the cut-out is written once per picture and cut, and the
    // presentation's size matters less than the conversion's time.
    constexpr int kFastestPngQuality = 80; // deflate level 1
    if (!image.copy(left, top, width, height).save(&output, "PNG", kFastestPngQuality))
        throw UnsupportedContentError(failure);
    return png;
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
        return {0, "not a " + reading.format.toStdString() + " picture: " + reading.reader.errorString().toStdString()};
    return {static_cast<std::uint64_t>(size.width()) * static_cast<std::uint64_t>(size.height()), std::nullopt};
}

std::optional<std::string> pictureDecodeFault(const Twx2Image& picture)
{
    PictureReader reading(picture);
    if (reading.reader.read().isNull()) {
        return "the " + reading.format.toStdString() +
               " picture does not decode: " + reading.reader.errorString().toStdString();
    }
    return std::nullopt;
}

QByteArray getImageData(const Twx2Image& picture, const ImageElement& element, bool isCrop,
                        std::optional<Num> screenWidth, std::optional<Num> screenHeight)
{
    return isCrop ? cropToPng(picture, element, screenWidth, screenHeight) : picture.data;
}

} // namespace Twx2Utils
