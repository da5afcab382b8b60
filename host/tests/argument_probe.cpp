// Prints the arguments that the host would hand to the application, one per line in
// brackets, so a test can start it with a real command line.
#include "process_arguments.h"

#include <cstdio>

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv)
{
#if defined(_WIN32)
    const auto arguments = CollectProcessArguments();
#else
    const auto arguments = CollectProcessArguments(argc, argv);
#endif
    std::printf("count=%zu\n", arguments.size());
    for (const auto& argument : arguments)
        std::printf("[%s]\n", argument.c_str());
    return 0;
}
