#pragma once

#include <QList>
#include <QString>

class QWidget;

// root and the widgets under it that it shows: hidden ones and those without room are left out.
QList<const QWidget*> shownWidgets(const QWidget* root);

// The widget's object name, or its class where it has none.
QString widgetName(const QWidget* widget);
