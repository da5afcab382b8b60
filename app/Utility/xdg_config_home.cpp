/*
 * A relative or unset XDG_CONFIG_HOME falls back to $HOME/.config, and an unset or empty HOME
 * gives an empty path.
 */
#include "Utility/xdg_config_home.h"

#include <cstdlib>

std::filesystem::path xdgConfigHome()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && std::filesystem::path(xdg).is_absolute())
        return xdg;
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return {};
    return std::filesystem::path(home) / ".config";
}
