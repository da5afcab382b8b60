/*
 * start loads the bodies stored at the last exit into the queue, deletes the store and arms the
 * first tick. Each tick sends at most one body, prefers the queue over the failed list, and then
 * arms the next tick. end stops the ticks and waits for any attempt under way. It then sends the
 * queue until the first failure, closes the client, and stores the failed list followed by the
 * leftover queue.
 */
#include "Model/Driver/google_analytics/send_manager.h"

#include <QTimer>

SendManager::SendManager(Logger logger, QString url, std::unique_ptr<HttpClientInterface> httpClient,
                         std::unique_ptr<SendFailedGADataIOIF> sendFailedGADataIO, Scheduler scheduler)
    : _logger(std::move(logger)),
      _gaUrl(std::move(url)),
      _httpClient(std::move(httpClient)),
      _sendFailedGADataIO(std::move(sendFailedGADataIO)),
      _scheduler(std::move(scheduler))
{
    if (!_scheduler) {
        // Timers are tied to _timerContext, so a pending single-shot is dropped once this object
        // and its member are destroyed.
        _scheduler = [this](int delayMs, std::function<void()> callback) {
            QTimer::singleShot(delayMs, &_timerContext, std::move(callback));
        };
    }
}

QCoro::Task<> SendManager::start()
{
    co_await _sendFailedGADataIO->init();
    const QStringList restored = co_await _sendFailedGADataIO->getFailedGAData();
    _queue.append(restored);
    co_await _sendFailedGADataIO->deleteFailedGAData();
    // Clearing _stop lets a manager that was ended be started again.
    _stop = false;
    scheduleTick(kNormalIntervalMs);
}

void SendManager::scheduleTick(int delayMs)
{
    if (_stop)
        return;
    // The tick coroutine runs inside _ticks so that end can wait for it to finish.
    _scheduler(delayMs, [this] { _ticks.start(tick(), "Sending an analytics event"); });
}

QCoro::Task<> SendManager::tick()
{
    if (_stop)
        co_return;
    bool attempted = false;
    bool sent = false;
    if (!_queue.isEmpty()) {
        const QString body = _queue.takeFirst();
        attempted = true;
        sent = co_await send(body);
        if (!sent) {
            _failedList.append(body);
            // Oldest entries are dropped at the cap; 1001 failures of bodies 0..1000 leave
            // 1..1000.
            if (_failedList.size() > kFailedListLimit)
                _failedList.removeFirst();
        }
    } else if (!_failedList.isEmpty()) {
        const QString body = _failedList.takeFirst();
        attempted = true;
        sent = co_await send(body);
        // A retry that fails again goes to the back, so the next retry tries a different body.
        if (!sent)
            _failedList.append(body);
    }
    // The fast interval is used only when a send succeeded and more is queued; a success from the
    // failed list with an empty queue waits 1000 ms.
    scheduleTick(attempted && sent && !_queue.isEmpty() ? kFastIntervalMs : kNormalIntervalMs);
}

QCoro::Task<bool> SendManager::send(QString body)
{
    // The URL carries the API secret, so it is never logged.
    const HttpResponse response = co_await _httpClient->post(_gaUrl, body.toUtf8(), QStringLiteral("application/json"));
    // Only 200 and 204 count as sent. A status of 0 means the transfer itself failed, so the
    // client's error text is logged instead.
    if (response.status == 200 || response.status == 204)
        co_return true;
    const QString reason = response.status != 0 ? QString::number(response.status) : response.error;
    _logger.error("Failed to send GA data: " + reason.toStdString());
    co_return false;
}

QCoro::Task<> SendManager::end()
{
    _stop = true;
    // An attempt under way ends first, so its body is in one of the lists.
    co_await _ticks.waitForAll();
    // The front is removed only after it has been sent, so a failed body stays first among the
    // stored leftovers.
    while (!_queue.isEmpty()) {
        const bool sent = co_await send(_queue.front());
        if (!sent)
            break;
        _queue.removeFirst();
    }
    _httpClient->close();
    // Nothing is written when both lists are empty, so a clean exit leaves no stored file.
    if (!_failedList.isEmpty() || !_queue.isEmpty())
        co_await _sendFailedGADataIO->setFailedGAData(_failedList + _queue);
}
