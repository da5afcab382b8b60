#pragma once

#include "Model/DriverInterface/window_driver_if.h"
#include "Model/UseCaseInterface/app_option_usecase_if.h"
#include "Utility/background_tasks.h"

#include <QCoroTask>

#include <functional>
#include <memory>

// What the title bar's buttons do: minimise, and close, which only hides the window into
// the tray while the keep-running option is on.
class WindowButtonsViewModel {
public:
    WindowButtonsViewModel(std::shared_ptr<AppOptionUseCaseIF> options, std::shared_ptr<WindowDriverIF> window,
                           std::function<void()> hideAppWindow);

    void pressMinimize();
    // Reads the options first, so the effect follows on the event loop.
    void pressClose();
    // Completes once a close that is still reading the options has acted.
    QCoro::Task<> waitForPending();
    // Double click on the bar.
    void toggleMaximize();
    void startDragging();

private:
    QCoro::Task<> closeOrHide();

    std::shared_ptr<AppOptionUseCaseIF> _options;
    std::shared_ptr<WindowDriverIF> _window;
    std::function<void()> _hideAppWindow;
    BackgroundTasks _tasks{Logger("WindowButtons")};
};
