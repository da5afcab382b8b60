#pragma once

// How the current connect request was made.
enum class ConnectionMethodState { connectionCode, connectionHistory, ipAddress };
