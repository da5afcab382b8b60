#pragma once

#include <QStringList>

class QWidget;

// The texts under root whose ink sits away from the side their screen reads from: in a
// right-to-left screen a label or field whose text, or one line of it, lies nearer its left edge
// than its right, and the other way round in a left-to-right one. A centred text and one that
// fills its box pass. Each finding names the widget, its text and the side it sits at. The reading
// side is the widget's own direction's: a box set left to right for a number or an address (the
// connection code, the IP address, the keyword digits) reads from its left in any screen. Hidden
// widgets are not looked at.
QStringList findTextsAwayFromReadingSide(const QWidget* root);
