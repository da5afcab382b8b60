#pragma once

#include "Model/UseCaseInterface/vexa_utils_use_case_interface.h"

#include <functional>
#include <memory>

class VexaUtilsUseCaseFactory {
public:
    // The one use case of the process, registered in the service locator on the
    // first call; later calls return it and ignore the handler. Throws when the
    // engine library cannot be opened, and then holds nothing, so the next call
    // tries again. Needs AppOptionUseCaseIF registered.
    static std::shared_ptr<VexaUtilsUseCaseInterface> obtain(std::function<void()> onSuspendOS);
};
