#pragma once

#include "Entity/managed_connection_info.h"

#include <QString>

#include <variant>

// What a connect request names: the code or IP address text, or the history row to connect.
using ConnectionRequestInfo = std::variant<QString, ManagedConnectionInfo>;
