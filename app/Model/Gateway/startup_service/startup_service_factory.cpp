#include "Model/Gateway/startup_service/startup_service_factory.h"

#include "Model/Driver/registry_io.h"
#include "Model/Gateway/startup_service/startup_service_win.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "Model/Gateway/startup_service/xdg_autostart_service.h"
#include "runtime/utf16_to_utf8.h"

#include <filesystem>
#endif

// On Windows the buffer starts at MAX_PATH and doubles while the answer fills it, since a length
// equal to the buffer size means the path was cut: 260, then 520, and so on. A zero length is a
// failure and gives an empty path; off Windows, an unreadable /proc/self/exe does too.
std::u16string currentExecutablePath()
{
#ifdef _WIN32
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size())
            return std::u16string(reinterpret_cast<const char16_t*>(buffer.data()), length);
        buffer.resize(buffer.size() * 2);
    }
#else
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::u16string() : path.u16string();
#endif
}

// The registry Run value is built on every platform; off Windows it is wrapped so the desktop
// autostart entry is written along with it.
std::unique_ptr<StartupServicetIF> StartupServiceFactory::createStartupService(const Logger& logger)
{
    const std::u16string executable = currentExecutablePath();
    auto runValue = std::make_unique<StartupServicetWin>(std::make_unique<RegistryIO>(logger), executable);
#ifdef _WIN32
    return runValue;
#else
    return std::make_unique<XdgAutostartService>(std::move(runValue), XdgAutostartService::defaultEntryFile(),
                                                 utf16ToUtf8(executable));
#endif
}
