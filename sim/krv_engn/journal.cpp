#include "journal.h"

#include <cstdlib>
#include <fstream>

void writeJournal(const nlohmann::ordered_json& entry)
{
    const char* path = std::getenv("KRV_ENGN_JOURNAL");
    if (!path || !*path)
        return;
    std::ofstream out(path, std::ios::app);
    out << entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}
