#pragma once

#include "main/main_run.h"

#include <functional>
#include <memory>

class QWidget;

// The application's own start-up steps; runApp puts the root on the host's screen.
MainSteps applicationSteps(std::function<void(std::unique_ptr<QWidget> root)> runApp);
