#pragma once

#include <QString>

#include <functional>

class QHBoxLayout;

// The top row of a sub-page of the main window: the back button at the left and the title
// centred over the page.
QHBoxLayout* subPageHeader(std::function<void()> back, const QString& title);
