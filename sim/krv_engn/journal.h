#pragma once

#include <nlohmann/json.hpp>

// Appends one JSON object per line to the file named by KRV_ENGN_JOURNAL.
// Without the variable nothing is written.
void writeJournal(const nlohmann::ordered_json& entry);
