#pragma once

#include "Model/DriverInterface/support_directory_io_if.h"
#include "Utility/logger.h"

#include <QCoroTask>

#include <nlohmann/json.hpp>

// One JSON array kept as the whole text of a file in the per-user application folder. What an
// element must hold, and what a bad one costs, stays with the file's owner.
namespace json_array_file {

// Binds the file, creating it empty when missing; a failure is only logged.
QCoro::Task<> bind(SupportDirectoryIOIF& file, QString fileName, Logger logger);
// The stored array: an empty one for an empty file or a top level that is not an array.
// Throws when the file cannot be read or its text is not JSON.
QCoro::Task<nlohmann::ordered_json> read(SupportDirectoryIOIF& file);
// Replaces the file with the array, compact and every non-ASCII character written as itself.
// Throws when the file cannot be written.
QCoro::Task<> write(SupportDirectoryIOIF& file, const nlohmann::ordered_json& array);

} // namespace json_array_file
