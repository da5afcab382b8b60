#pragma once

#include <string>

// The calling thread's stack, one frame a line, innermost first; empty where the platform
// gives none.
std::string currentCallStack();
