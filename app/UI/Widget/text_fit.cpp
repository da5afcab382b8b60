/*
 * Fits a text into a width by lowering its font a pixel at a time instead of eliding it.
 * shrunkToWidth measures the text on one line. inLines asks layOut to word-wrap it with
 * QTextLayout and, while a line overflows or too many lines are needed, steps the size down to
 * kMinimumPixelSize, then returns the text unbroken with fits false. inOneOrTwoLines keeps the
 * font and only picks a break. Sizes are first converted to pixels, so each step is one pixel even
 * for a point-sized font.
 */
#include "UI/Widget/text_fit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QStringList>
#include <QTextLayout>

#include <cmath>
#include <optional>

namespace {

// The lines of the text at the width, or none when a line is wider than the width or more
// lines than allowed are needed.
std::optional<QStringList> layOut(const QString& text, const QFont& font, int width, int maxLines)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    bool fits = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // A line wider than the width means a word could not be broken. lines.size() == maxLines
        // means this line is one past the limit. The loop still runs to the end so the layout is
        // completed.
        if (std::ceil(line.naturalTextWidth()) > width || lines.size() == maxLines)
            fits = false;
        // trimmed drops the space left at each break.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // Widgets measure a line in whole pixels, which may come out wider than the layout's figure.
    const QFontMetrics metrics(font);
    for (const QString& line : lines)
        fits = fits && metrics.horizontalAdvance(line) <= width;
    if (!fits)
        return std::nullopt;
    return lines;
}

// The font's size in pixels, also for a font sized in points.
int pixelSizeOf(const QFont& font)
{
    // QFont::pixelSize is -1 for a font set in points, so QFontInfo resolves the size actually
    // used.
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

} // namespace

QFont TextFit::shrunkToWidth(QFont font, const QString& text, int width, int minimumPixelSize)
{
    font.setPixelSize(pixelSizeOf(font));
    // ceil makes a fractional width such as 100.3 count as 101, which fails a 100 px box.
    while (std::ceil(QFontMetricsF(font).horizontalAdvance(text)) > width && font.pixelSize() > minimumPixelSize)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

TextFit::Lines TextFit::inLines(const QString& text, QFont font, int width, int maxLines)
{
    font.setPixelSize(pixelSizeOf(font));
    for (;;) {
        if (const auto lines = layOut(text, font, width, maxLines))
            return {lines->join(QLatin1Char('\n')), font, true};
        // The loop always ends: each pass lowers the size by one until the floor is reached.
        if (font.pixelSize() <= kMinimumPixelSize)
            return {text, font, false};
        font.setPixelSize(font.pixelSize() - 1);
    }
}

QString TextFit::inOneOrTwoLines(const QString& text, const QFont& font, int width)
{
    const QFontMetricsF metrics(font);
    if (std::ceil(metrics.horizontalAdvance(text)) <= width)
        return text;
    QString best = text;
    qreal bestWidth = metrics.horizontalAdvance(text);
    // Tries a break at every space and keeps the split whose wider half is narrowest, so the two
    // lines come out as even as possible.
    for (qsizetype at = text.indexOf(QLatin1Char(' ')); at >= 0; at = text.indexOf(QLatin1Char(' '), at + 1)) {
        const QString first = text.left(at).trimmed();
        const QString second = text.mid(at + 1).trimmed();
        // A leading, trailing or doubled space would leave an empty line, so that split is
        // skipped.
        if (first.isEmpty() || second.isEmpty())
            continue;
        const qreal widest = std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second));
        // Starting bestWidth at the full width means a break is taken only if it narrows the text.
        // The strict comparison keeps the earliest of equally good splits.
        if (widest < bestWidth) {
            bestWidth = widest;
            best = first + QLatin1Char('\n') + second;
        }
    }
    return best;
}
