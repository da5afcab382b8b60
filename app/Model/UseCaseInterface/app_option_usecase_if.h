#pragma once

#include "Entity/app_option.h"

#include <QCoroTask>

// The user options, read once from the settings store and cached.
class AppOptionUseCaseIF {
public:
    virtual ~AppOptionUseCaseIF() = default;

    virtual QCoro::Task<AppOption> getAppOption() = 0;
    virtual QCoro::Task<> setAppOption(AppOption option) = 0;
};
