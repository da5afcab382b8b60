#pragma once

#include "Model/DriverInterface/window_driver_if.h"
#include "UI/View/app_body.h"

#include <QWidget>

#include <memory>

// The application's root view over the process-wide services, with the pages and parts
// that the screens provide; the exit awaits lastingTasks, where the pages leave their work.
std::unique_ptr<QWidget> createRootView(std::shared_ptr<WindowDriverIF> window, AppBodyPages pages,
                                        std::shared_ptr<BackgroundTasks> lastingTasks);
