#pragma once

#include "Model/UseCaseInterface/app_option_usecase_if.h"
#include "Utility/async_event.h"

#include <memory>
#include <utility>

// The user options held in memory.
class FakeAppOption : public AppOptionUseCaseIF {
public:
    QCoro::Task<AppOption> getAppOption() override
    {
        if (const auto held = std::exchange(holdNextRead, nullptr)) {
            ++heldReads;
            co_await held->wait();
        }
        co_return option;
    }
    QCoro::Task<> setAppOption(AppOption value) override
    {
        option = value;
        co_return;
    }
    AppOption option;
    // Set by a test: the next read waits until the test sets it.
    std::shared_ptr<AsyncEvent> holdNextRead;
    int heldReads = 0;
};
