#pragma once

#include <string>
#include <vector>

class QWidget;
class PluginRegistrar;

// The application library's entry point, looked up by name at run time. It receives
// the process arguments (UTF-8, program path left out) and the plug-in registrar and
// answers its root widget, or nullptr when the application ends at once.
using AppEntryFunction = QWidget* (*)(const std::vector<std::string>& arguments, PluginRegistrar& registrar);
inline constexpr const char* kAppEntrySymbol = "zt_app_main";

#if defined(_WIN32)
#define ZT_EXPORT __declspec(dllexport)
#else
#define ZT_EXPORT __attribute__((visibility("default")))
#endif
