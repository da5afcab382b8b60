#pragma once

#include <QCoroTask>

// Start with Windows while the keep-running option is on; never fails.
class StartupUsecaseIF {
public:
    virtual ~StartupUsecaseIF() = default;

    // Takes the registration state found at start-up as the believed one.
    virtual QCoro::Task<> init(bool registered) = 0;
    virtual QCoro::Task<> registerStartupForce() = 0;
    // Registers or unregisters only when the wanted state differs from the believed one.
    virtual QCoro::Task<> updateStartup(bool wanted) = 0;
    virtual bool isRegistered() const = 0;
};
