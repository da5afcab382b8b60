#pragma once

#include <QWidget>

#include <memory>

class WindowButtonsViewModel;

// The window's minimise and close buttons, sized like the system's caption buttons.
class WindowButtons : public QWidget {
    Q_OBJECT
public:
    WindowButtons(std::shared_ptr<WindowButtonsViewModel> viewModel, QWidget* parent = nullptr);

private:
    std::shared_ptr<WindowButtonsViewModel> _viewModel;
};

// The custom title bar: product icon and name, then the window buttons. The whole bar
// drags the window; a double click maximises or restores it.
class WindowTitleBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;

    WindowTitleBar(std::shared_ptr<WindowButtonsViewModel> viewModel, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<WindowButtonsViewModel> _viewModel;
};
