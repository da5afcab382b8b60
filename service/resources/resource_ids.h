#pragma once

// String resource that holds the service name.
#define IDS_SERVICENAME 100
