#pragma once

// The keyword that ends the service's command line after "-" or "/", compared without
// regard to case. Anything after the keyword, even a blank, makes it no keyword.
enum class CommandKeyword { None, UnregServer, RegServer, Service };

CommandKeyword FindCommandKeyword(const char* commandLine);
