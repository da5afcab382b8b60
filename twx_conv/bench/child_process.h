#pragma once

#include <string>
#include <vector>

// What one child process took. Its peak memory it reports itself: the rusage of a spawned child
// counts the parent's peak as well, since exec takes over the peak of the memory it replaces.
struct ChildRun {
    int exitCode = -1;
    double wallSeconds = 0;
    std::string output; // standard output
};

// Runs a program to its end and measures its wall time.
ChildRun runChild(const std::vector<std::string>& arguments);
