#pragma once

#include <optional>
#include <string>
#include <vector>

enum class Command { None, Install, Uninstall };

// Splits a wide command line by the system's rules; argument 0 is the program path.
// Nothing when the line cannot be split.
std::optional<std::vector<std::wstring>> SplitCommandLine(const wchar_t* commandLine);

// The command that argument 1 names, in any letter case. None when there is no
// argument after the command word, or the word is not a command.
Command ParseCommand(const std::vector<std::wstring>& args);
