#pragma once

#include <optional>
#include <string>

// The full path of an INF file named on the command line, resolved against the current
// folder; nothing when it does not fit in MAX_PATH or names nothing that exists.
std::optional<std::wstring> ResolveInfPath(const std::wstring& path);
