#pragma once

#include <string>
#include <vector>

// What one child process took: its wall time and its peak resident memory.
struct ChildRun {
    int exitCode = -1;
    double wallSeconds = 0;
    long peakRssKiB = 0;
    std::string output; // standard output
};

// Runs a program to its end and measures it apart from this process (wait4's rusage).
ChildRun runChild(const std::vector<std::string>& arguments);
