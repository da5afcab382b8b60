#pragma once

#include <QFont>
#include <QString>

// Text made to fit a box by making its font smaller rather than cutting it.
namespace TextFit {

inline constexpr int kMinimumPixelSize = 8;

// The font made smaller, a pixel at a time down to the minimum, until the text fits the width
// on one line.
QFont shrunkToWidth(QFont font, const QString& text, int width, int minimumPixelSize = kMinimumPixelSize);

struct Lines {
    QString text; // the lines joined by line breaks
    QFont font;
    bool fits = true;
};

// The text broken at word boundaries into at most maxLines lines of the width; when it needs
// more lines, or a word is wider than the width, the font is made smaller as above. fits is
// false when even the smallest font needs more room.
Lines inLines(const QString& text, QFont font, int width, int maxLines);

// The text on one line when it fits the width, else broken at the space that makes its two
// lines most even (joined by a line break); a text without a space stays on one line.
QString inOneOrTwoLines(const QString& text, const QFont& font, int width);

} // namespace TextFit
