#pragma once

#include <QString>

class QLabel;

// A label places its text by the text's own script: a Latin name in a right-to-left screen
// would sit at the left, away from what it belongs to. This one sits at the side the screen
// reads from whatever its script, and its text keeps its own order; it follows later changes
// of the label's layout direction. The vertical alignment stays as it is.
void alignToReadingSide(QLabel* label);

// The text laid out in the direction given, whatever its own: a text of signs and digits only,
// or one starting in another script, then reads from that side. A direction mark leads it
// where its own direction differs.
QString inReadingOrder(const QString& text, Qt::LayoutDirection direction);
