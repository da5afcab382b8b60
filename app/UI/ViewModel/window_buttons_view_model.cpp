/*
 * Routes title-bar presses to the window driver. Only close takes a detour: it reads the app
 * option asynchronously and then either calls the hide callback or closes the window.
 */
#include "UI/ViewModel/window_buttons_view_model.h"

WindowButtonsViewModel::WindowButtonsViewModel(std::shared_ptr<AppOptionUseCaseIF> options,
                                               std::shared_ptr<WindowDriverIF> window,
                                               std::function<void()> hideAppWindow)
    : _options(std::move(options)), _window(std::move(window)), _hideAppWindow(std::move(hideAppWindow))
{
}

void WindowButtonsViewModel::pressMinimize()
{
    _window->minimize();
}

void WindowButtonsViewModel::pressClose()
{
    // The coroutine is handed to _tasks so it keeps running after this returns, and waitForPending
    // awaits that same set.
    _tasks.start(closeOrHide(), "close button");
}

QCoro::Task<> WindowButtonsViewModel::waitForPending()
{
    co_await _tasks.waitForAll();
}

QCoro::Task<> WindowButtonsViewModel::closeOrHide()
{
    const AppOption option = co_await _options->getAppOption();
    // A true isResidentApp hides through the callback and leaves the window open; false closes it
    // through the driver.
    if (option.isResidentApp)
        _hideAppWindow();
    else
        _window->close();
}

void WindowButtonsViewModel::toggleMaximize()
{
    _window->maximizeOrRestore();
}

void WindowButtonsViewModel::startDragging()
{
    _window->startDragging();
}
