#pragma once

#include "UI/State/state_notifier.h"

#include <string>

// Asset path of the folder picture in the main view's save-folder strip.
class FolderImageStateController : public StateNotifier<std::string> {
public:
    static constexpr const char* kNothing = "assets/images/FolderImage.png";
    static constexpr const char* kAvailable = "assets/images/save_file_available_folder_image.png";

    FolderImageStateController() : StateNotifier(kNothing) {}

    void showNothing() { setState(kNothing); }
    // A file was saved in this run.
    void showAvailable() { setState(kAvailable); }
};
