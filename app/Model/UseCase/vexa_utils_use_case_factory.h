#pragma once

#include "Model/UseCase/vexa_utils_use_case.h"

#include <functional>
#include <memory>

class VexaUtilsUseCaseFactory {
public:
    // The one use case of the process, registered in the service locator on the
    // first call; later calls return it and ignore the handler. Throws when the
    // engine library cannot be opened, and then holds nothing, so the next call
    // tries again. Needs AppOptionUseCaseIF registered.
    static std::shared_ptr<VexaUtilsUseCaseInterface> obtain(std::function<void()> onSuspendOS);
    // The same over other dependencies, made only when the use case is created.
    static std::shared_ptr<VexaUtilsUseCaseInterface> obtain(
        std::function<void()> onSuspendOS, const std::function<VexaUtilsUseCase::Dependencies()>& makeDependencies);
};
