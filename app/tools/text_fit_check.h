#pragma once

#include <QStringList>

#include <utility>

class QLabel;
class QWidget;

// The texts under root that are drawn cut or shortened with an ellipsis, by their own widget or
// by a parent that clips them (a scroll area only across a direction it cannot scroll): each
// finding names the widget, its text and the room it lacks or the parent that cuts it. A path
// box whose path's end is out of view counts as cut. Hidden widgets are not looked at.
QStringList findCutTexts(const QWidget* root);

// Where a one-line label draws the character at index, from its left to its right edge in the
// label: as the label lays its text out, in the text's own direction, placed by the alignment
// seen in that direction.
std::pair<qreal, qreal> drawnSpan(const QLabel* label, int index);
