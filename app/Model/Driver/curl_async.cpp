#include "Model/Driver/curl_async.h"

#include "runtime/thread_answer.h"

#include <QObject>
#include <QThreadPool>

#include <memory>

QCoro::Task<CURLcode> performAsync(CURL* handle)
{
    static const bool initialised = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)initialised;
    // Resumes this coroutine on the caller's thread once the transfer has ended.
    QObject resumeContext;
    auto answer = std::make_shared<ThreadAnswer<CURLcode>>(&resumeContext);
    QThreadPool::globalInstance()->start([handle, answer] { answer->set(curl_easy_perform(handle)); });
    const CURLcode code = co_await answer->wait();
    co_return code;
}
