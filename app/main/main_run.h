#pragma once

#include "Model/DriverInterface/window_driver_if.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QObject;

// What the start-up does, step by step; the application's own steps, or a test's.
struct MainSteps {
    // The process's one window, and what tells it that the root's first frame is drawn.
    std::shared_ptr<WindowDriverIF> window;
    std::function<void()> markWindowReady;
    // The object that serves later starts for the whole run, or null when another instance
    // runs (the arguments went to it). Deleting it frees the name.
    std::function<QObject*(const QStringList& arguments, std::shared_ptr<WindowDriverIF> window)> ensureSingleInstance;
    std::function<QCoro::Task<>()> setUpServices;
    std::function<void(std::shared_ptr<WindowDriverIF> window)> registerTray;
    std::function<std::unique_ptr<QWidget>(std::shared_ptr<WindowDriverIF> window)> createRootView;
    // Puts the root on screen.
    std::function<void(std::unique_ptr<QWidget> root)> runApp;
    // Tells the user that the application could not start; completes when that was seen.
    std::function<QCoro::Task<>()> showStartUpError;
    // Ends the process's event loop with the exit code.
    std::function<void(int code)> end;
};

inline constexpr int kStartUpFailedExitCode = 1;

// The start-up sequence, each step ending before the next begins. A second instance ends
// here with exit code 0. A step that fails ends the process: the cause is logged, the user
// is told, and the single-instance name is freed so that the next start is not handed to a
// process that shows nothing.
QCoro::Task<> runMain(QStringList arguments, MainSteps steps);
