#pragma once

#include <QCoroTask>

#include <curl/curl.h>

// Runs one transfer on a worker thread and resumes the caller on the event loop.
// The handle must not be touched by anyone else until the task completes.
QCoro::Task<CURLcode> performAsync(CURL* handle);
