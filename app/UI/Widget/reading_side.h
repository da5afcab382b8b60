#pragma once

#include <QString>

class QCoreApplication;

// A label or a field places its text by the text's own script: a Latin name in a right-to-left
// screen would sit at the left, away from what it belongs to. Once this is installed, every
// label and field of the application whose text takes the leading side sits at the side its
// screen reads from whatever the script, and follows later changes of its layout direction;
// a field's placeholder sits there too. The vertical alignment stays as it is. Texts centred
// or placed on a side of their own stay as they are, and so do the fields of a left-to-right
// box (codes, addresses), whose reading side is the left. Installing it again does nothing.
void placeTextsAtReadingSide(QCoreApplication* application);

// The text laid out in the direction given, whatever its own: a text of signs and digits only,
// or one starting in another script, then reads from that side. A direction mark leads it
// where its own direction differs.
QString inReadingOrder(const QString& text, Qt::LayoutDirection direction);
