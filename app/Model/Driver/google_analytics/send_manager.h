#pragma once

#include "Model/DriverInterface/http_client_interface.h"
#include "Model/DriverInterface/send_failed_ga_data_io_if.h"
#include "Utility/background_tasks.h"
#include "Utility/logger.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

// Sends queued request bodies one at a time on a timer, keeps failed ones for retry, and
// at exit sends what it can and stores the rest for the next run.
class SendManager {
public:
    static constexpr int kFailedListLimit = 1000;
    static constexpr int kNormalIntervalMs = 1000;
    static constexpr int kFastIntervalMs = 50;

    // Arms a one-shot timer; replaced in tests by a controllable clock.
    using Scheduler = std::function<void(int delayMs, std::function<void()> callback)>;

    SendManager(Logger logger, QString url, std::unique_ptr<HttpClientInterface> httpClient,
                std::unique_ptr<SendFailedGADataIOIF> sendFailedGADataIO, Scheduler scheduler = {});

    QCoro::Task<> start();
    QCoro::Task<> end();

    void enqueue(QString body) { _queue.append(std::move(body)); }
    const QStringList& queue() const { return _queue; }
    const QStringList& failedList() const { return _failedList; }

private:
    void scheduleTick(int delayMs);
    QCoro::Task<> tick();
    QCoro::Task<bool> send(QString body);

    Logger _logger;
    QString _gaUrl;
    std::unique_ptr<HttpClientInterface> _httpClient;
    std::unique_ptr<SendFailedGADataIOIF> _sendFailedGADataIO;
    Scheduler _scheduler;
    QObject _timerContext;
    QStringList _queue;
    QStringList _failedList;
    bool _stop = false;
    // The tick under way, which end waits for.
    BackgroundTasks _ticks{_logger};
};
