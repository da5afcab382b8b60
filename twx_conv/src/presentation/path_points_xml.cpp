/*
 * Replaces each path marker point in an XML part with the points stored for it. writePathPoints
 * finds each exact marker text and reads its integer y. It asks the callback for the coordinates
 * at y minus kPathMarkerIndexBase and writes moveTo and lnTo elements in EMU. The text between
 * replacements is copied unchanged.
 */
#include "presentation/path_points_xml.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::string_view kMarkerHead = R"(<a:moveTo><a:pt x="100.25" y=")";
constexpr std::string_view kMarkerTail = R"(" /></a:moveTo>)";
// The standard count of Office Open XML units per inch.
constexpr double kEmuPerInch = 914400;

// Math.round: the nearest whole number, halves toward +infinity.
double roundAsScript(double value)
{
    const double down = std::floor(value);
    // For example, 2.5 gives 3 and -2.5 gives -2, because floor(-2.5) is -3 and the remainder 0.5
    // rounds up.
    return value - down >= 0.5 ? down + 1 : down;
}

// The model's points lie within the format's range (the slide building leaves out others), far
// inside what a 64-bit integer holds.
void appendCoordinate(QByteArray& out, double inches)
{
    // -0 is written as 0, as the script writes it.
    const double emu = std::isfinite(inches) ? roundAsScript(inches * kEmuPerInch) : 0;
    // Enough for any signed 64-bit value, which needs at most 20 characters.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(emu)).ptr;
    out.append(digits, end - digits);
}

void appendPoints(QByteArray& out, const QByteArray& coordinates)
{
    // The bytes are read as native doubles in x, y pairs. Trailing bytes short of a full pair are
    // ignored, so 40 bytes give 2 points.
    const auto* values = reinterpret_cast<const double*>(coordinates.constData());
    const qsizetype count = coordinates.size() / qsizetype(2 * sizeof(double));
    for (qsizetype i = 0; i < count; ++i) {
        out.append(i == 0 ? R"(<a:moveTo><a:pt x=")" : R"(<a:lnTo><a:pt x=")");
        appendCoordinate(out, values[2 * i]);
        out.append(R"(" y=")");
        appendCoordinate(out, values[2 * i + 1]);
        out.append(i == 0 ? R"(" /></a:moveTo>)" : R"(" /></a:lnTo>)");
    }
}

} // namespace

QByteArray writePathPoints(const QByteArray& xml, const std::function<QByteArray(int index)>& coordinates)
{
    const std::string_view text(xml.constData(), static_cast<size_t>(xml.size()));
    size_t marker = text.find(kMarkerHead);
    // With no marker, the input is returned without building a copy.
    if (marker == std::string_view::npos)
        return xml;
    QByteArray out;
    out.reserve(xml.size());
    size_t copied = 0;
    for (; marker != std::string_view::npos; marker = text.find(kMarkerHead, marker + 1)) {
        const size_t digits = marker + kMarkerHead.size();
        int value = 0;
        // For y="103" the value is 103, which asks for the coordinates at index 3.
        const auto [end, error] = std::from_chars(text.data() + digits, text.data() + text.size(), value);
        const size_t after = static_cast<size_t>(end - text.data());
        // A marker with no number, a value below the base, or a text other than the exact tail
        // after it is left in place and copied later with the surrounding text.
        if (error != std::errc() || value < kPathMarkerIndexBase ||
            text.substr(after, kMarkerTail.size()) != kMarkerTail)
            continue;
        const QByteArray points = coordinates(value - kPathMarkerIndexBase);
        if (points.isEmpty())
            continue;
        // This copies the text from the end of the previous replacement up to this marker.
        out.append(xml.constData() + copied, static_cast<qsizetype>(marker - copied));
        appendPoints(out, points);
        copied = after + kMarkerTail.size();
    }
    // The text after the last replacement, or the whole text if none was made.
    out.append(xml.constData() + copied, static_cast<qsizetype>(text.size() - copied));
    return out;
}
