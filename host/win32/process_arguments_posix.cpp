/*
 * Copies argv from index 1 on, leaving out the program path; argc of 1 gives an empty list.
 */
#include "process_arguments.h"

std::vector<std::string> CollectProcessArguments(int argc, const char* const* argv)
{
    std::vector<std::string> result;
    for (int i = 1; i < argc; ++i)
        result.emplace_back(argv[i]);
    return result;
}
