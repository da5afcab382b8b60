#include "Model/Gateway/startup_service/xdg_autostart_service.h"

#include "Utility/xdg_config_home.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

XdgAutostartService::XdgAutostartService(std::unique_ptr<StartupServicetIF> runValue, std::filesystem::path entryFile,
                                         std::string executablePath)
    : _runValue(std::move(runValue)), _entryFile(std::move(entryFile)), _executablePath(std::move(executablePath))
{
}

std::filesystem::path XdgAutostartService::defaultEntryFile()
{
    const std::filesystem::path config = xdgConfigHome();
    if (config.empty())
        return {};
    return config / "autostart" / "zelvo-tavlo.desktop";
}

std::string XdgAutostartService::entryText(const std::string& executablePath)
{
    // Exec quoting: inside double quotes, backslash before " ` $ and \; then the value's own
    // escape doubles every backslash, and % stands for itself only doubled.
    std::string exec = "\"";
    for (const char c : executablePath) {
        if (c == '\n' || c == '\r')
            throw std::invalid_argument("The executable path holds a line break");
        if (c == '"' || c == '`' || c == '$')
            exec += "\\\\";
        if (c == '\\')
            exec += "\\\\\\";
        if (c == '%')
            exec += '%';
        exec += c;
    }
    exec += '"';
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Zelvo Tavlo\n"
           "Exec=" +
           exec +
           "\n"
           "X-GNOME-Autostart-enabled=true\n";
}

void XdgAutostartService::registerStartup()
{
    _runValue->registerStartup();
    if (_entryFile.empty())
        throw std::runtime_error("No configuration folder for the autostart entry");
    const std::string text = entryText(_executablePath);
    std::filesystem::create_directories(_entryFile.parent_path());
    // Written beside and renamed, so a login never finds half an entry.
    const std::filesystem::path partial = _entryFile.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush())
            throw std::runtime_error("Failed to write the autostart entry " + partial.string());
    }
    std::filesystem::rename(partial, _entryFile);
}

void XdgAutostartService::unregisterStartup()
{
    // The entry goes even when the Run value is already missing.
    std::error_code ignored;
    std::filesystem::remove(_entryFile, ignored);
    _runValue->unregisterStartup();
}
