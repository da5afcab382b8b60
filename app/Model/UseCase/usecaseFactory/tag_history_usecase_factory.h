#pragma once

#include "Model/UseCaseInterface/tag_history_usecase_if.h"

#include <memory>

// A tag use case over "tag_history.json" in the application folder, with an empty list.
std::unique_ptr<TagHistoryUseCaseIF> createTagHistoryUsecase();
