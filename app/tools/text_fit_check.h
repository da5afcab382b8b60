#pragma once

#include <QStringList>

class QWidget;

// The texts under root that are drawn cut or shortened with an ellipsis: each finding names
// the widget, its text and the room it lacks. Hidden widgets are not looked at.
QStringList findCutTexts(const QWidget* root);
