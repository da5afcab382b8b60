/*
 * Declares the factory that returns a new, uniquely owned open-save-folder use case.
 */
#pragma once

#include "Model/UseCaseInterface/open_save_folder_usecase_if.h"

#include <memory>

std::unique_ptr<OpenSaveFolderUseCaseIF> createOpenSaveFolderUseCase();
