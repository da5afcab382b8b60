#pragma once

#include "Model/UseCaseInterface/app_option_usecase_if.h"

// The user options held in memory.
class FakeAppOption : public AppOptionUseCaseIF {
public:
    QCoro::Task<AppOption> getAppOption() override { co_return option; }
    QCoro::Task<> setAppOption(AppOption value) override
    {
        option = value;
        co_return;
    }
    AppOption option;
};
