#pragma once

#include <QString>

#include <functional>

class CustomIconButton;
class QHBoxLayout;

// The back button of the main window's pages.
CustomIconButton* backButton(std::function<void()> back);

// The top row of a sub-page of the main window: the back button at the left and the title
// centred over the page.
QHBoxLayout* subPageHeader(std::function<void()> back, const QString& title);
