#include "Model/Driver/curl_async.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

QCoro::Task<CURLcode> performAsync(CURL* handle)
{
    static const bool initialised = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)initialised;
    co_return co_await QtConcurrent::run([handle] { return curl_easy_perform(handle); });
}
