#pragma once

#include <string>
#include <vector>

// The process arguments after the program path, each as UTF-8, in their order. An
// argument that is not valid text stays in its place as an empty string.
#if defined(_WIN32)
// From the command line that the system reports for the process.
std::vector<std::string> CollectProcessArguments();
// Splits a command line by the standard Windows rules; the first argument is the
// program path and is left out. A line that cannot be split gives no arguments.
std::vector<std::string> ArgumentsFromCommandLine(const char16_t* commandLine);
#else
std::vector<std::string> CollectProcessArguments(int argc, const char* const* argv);
#endif
