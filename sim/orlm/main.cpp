// Stand-in for the maker's application manager: answers the update check by the exit code
// that its caller chose, and records how it was started.
//   ZT_ORLM_SIM_EXIT_CODE  exit code (default 0; 1 means "a newer version exists")
//   ZT_ORLM_SIM_RECORD     file to which one JSON line per start is appended:
//                          {"arguments": [...], "check": true|false}
//   ZT_ORLM_SIM_WAIT_MS    stay running this long before exiting (default 0)
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

int numberFromEnvironment(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return fallback;
    try {
        return std::stoi(value);
    } catch (...) {
        return fallback;
    }
}

} // namespace

int main(int argc, char** argv)
{
    nlohmann::ordered_json record;
    record["arguments"] = nlohmann::ordered_json::array();
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        record["arguments"].push_back(argv[i]);
        check = check || std::string(argv[i]) == "/check";
    }
    record["check"] = check;
    if (const char* path = std::getenv("ZT_ORLM_SIM_RECORD"); path && *path) {
        std::ofstream out(path, std::ios::app);
        out << record.dump() << '\n';
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(numberFromEnvironment("ZT_ORLM_SIM_WAIT_MS", 0)));
    return numberFromEnvironment("ZT_ORLM_SIM_EXIT_CODE", 0);
}
