#pragma once

#include "UI/State/file_receive_state.h"
#include "UI/State/folder_image_state_controller.h"

#include <memory>

// The application's one receive state and folder picture, made on first use.
std::shared_ptr<FileReceiveStateNotifier> fileReceiveStateProvider();
std::shared_ptr<FolderImageStateController> folderImageStateProvider();
