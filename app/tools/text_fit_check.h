#pragma once

#include <QStringList>

class QWidget;

// The texts under root that are drawn cut or shortened with an ellipsis, by their own widget or
// by a parent that clips them (a scroll area only across a direction it cannot scroll): each
// finding names the widget, its text and the room it lacks or the parent that cuts it. Hidden
// widgets are not looked at.
QStringList findCutTexts(const QWidget* root);
