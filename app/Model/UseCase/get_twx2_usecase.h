#pragma once

#include "Model/DriverInterface/twx2_receiver_if.h"
#include "Model/UseCaseInterface/convert_twx2_usecase_if.h"
#include "Model/UseCaseInterface/get_twx2_usecase_if.h"
#include "Model/UseCaseInterface/save_twx2_usecase_if.h"
#include "Utility/async_mutex.h"
#include "Utility/background_tasks.h"
#include "Utility/logger.h"

#include <chrono>
#include <memory>

class GetTwx2Usecase : public GetTwx2UseCaseIF {
public:
    static constexpr int kFilesPerPresentation = 20;
    static constexpr std::chrono::milliseconds kPause{1000};

    GetTwx2Usecase(std::shared_ptr<Twx2ReceiverIF> receiver, std::shared_ptr<SaveTwx2UsecaseIF> saveUsecase,
                   std::shared_ptr<ConvertTwx2UsecasaeIF> convertUsecase, Logger logger,
                   std::chrono::milliseconds pause = kPause);

    QCoro::Task<> init(QString ipAddr) override;
    void registerCallbacks(GetTwx2Callbacks callbacks) override;
    QCoro::Task<> startPolling() override;
    void endPolling() override;
    QCoro::Task<> waitUntilEnd(bool force) override;
    QCoro::Task<bool> setFolderPath(QString tag) override;

private:
    QCoro::Task<> handleFile(QByteArray bytes);
    QCoro::Task<> outputPptx();
    QCoro::Task<> finishWithoutLoop();
    QCoro::Task<> changeConverterFolder(QString folder);
    static void call(const std::function<void()>& callback);

    std::shared_ptr<Twx2ReceiverIF> _twx2Receiver;
    std::shared_ptr<SaveTwx2UsecaseIF> _saveTwx2Usecase;
    std::shared_ptr<ConvertTwx2UsecasaeIF> _convertTwx2Usecase;
    Logger _logger;
    std::chrono::milliseconds _pause;
    GetTwx2Callbacks _callbacks;
    QString _ipAddr;
    QString _tag;
    bool _isPolling = false;
    bool _isEnd = false;
    bool _isStop = false;
    bool _isTerminated = true;
    // Held by a running loop: a new run waits for the previous loop to end, so one loop polls.
    AsyncMutex _loop;
    // The last presentation of a run ended before its loop, and folder changes.
    BackgroundTasks _tasks{_logger};
};
