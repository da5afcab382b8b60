#include "journal.h"

#include <cstdlib>
#include <fstream>
#include <mutex>

void writeJournal(const nlohmann::ordered_json& entry)
{
    const char* path = std::getenv("KRV_ENGN_JOURNAL");
    if (!path || !*path)
        return;
    // Exports and the worker thread write lines; keep each line whole.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::ofstream out(path, std::ios::app);
    out << entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}
