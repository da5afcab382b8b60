#pragma once

#include <filesystem>

// The user's configuration folder off Windows: $XDG_CONFIG_HOME when it is an absolute
// path, else ~/.config; empty when neither can be told.
std::filesystem::path xdgConfigHome();
