#pragma once

#include "Model/GatewayInterface/startup_service_if.h"

#include <filesystem>
#include <memory>
#include <string>

// Beside the Run value, the desktop's autostart entry, so that keeping the application
// running also starts it at login on a Linux desktop.
class XdgAutostartService final : public StartupServicetIF {
public:
    XdgAutostartService(std::unique_ptr<StartupServicetIF> runValue, std::filesystem::path entryFile,
                        std::string executablePath);

    // The entry in the user's autostart folder ($XDG_CONFIG_HOME, else ~/.config); empty
    // when neither is known.
    static std::filesystem::path defaultEntryFile();
    // The entry's text; fails for a path that a desktop entry cannot hold (a line break).
    static std::string entryText(const std::string& executablePath);

    void registerStartup() override;
    void unregisterStartup() override;

private:
    std::unique_ptr<StartupServicetIF> _runValue;
    std::filesystem::path _entryFile;
    std::string _executablePath;
};
