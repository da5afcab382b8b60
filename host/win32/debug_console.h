#pragma once

// Output for diagnostics: the console of the parent process when there is one (the
// program was started from a prompt); otherwise a new console only while a debugger
// is attached; otherwise none.
void SetUpConsole();

// Opens a new console and points standard output and standard error at it.
void CreateDebugConsole();
