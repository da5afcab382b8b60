#pragma once

#include <string>
#include <vector>

class AppBinding;

// The application library's entry point, looked up by name when the engine starts.
// It receives the process arguments (UTF-8, program path left out) and the engine's
// binding, through which it reaches the plug-ins and puts its root widget on screen.
// The binding lives as long as the engine.
using AppEntryFunction = void (*)(const std::vector<std::string>& arguments, AppBinding& binding);
inline constexpr const char* kAppEntrySymbol = "zt_app_main";

#if defined(_WIN32)
#define ZT_EXPORT __declspec(dllexport)
#else
#define ZT_EXPORT __attribute__((visibility("default")))
#endif
