#pragma once

#include "Entity/app_option.h"

#include <QCoroTask>

// The user options, read once from the settings store and cached.
class AppOptionUseCaseIF {
public:
    virtual ~AppOptionUseCaseIF() = default;

    virtual QCoro::Task<AppOption> getAppOption() = 0;
    virtual QCoro::Task<> setAppOption(AppOption option) = 0;
    // Reads the stored options again, for when they were written around this use case (the
    // first-run pages store their answers directly). Without a cache there is nothing to drop.
    virtual QCoro::Task<AppOption> refreshAppOption() { return getAppOption(); }
};
