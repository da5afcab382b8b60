#pragma once

#include <QCoroTask>

// The internal-error dialog for a start-up that failed, in the system's language, where the
// system has a screen to show it on. Completes once the user closed it.
QCoro::Task<> showStartUpError();
