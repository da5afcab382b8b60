#pragma once

#include "Model/DriverInterface/certificate_key_change_prompt_if.h"
#include "Model/DriverInterface/twx2_receiver_if.h"
#include "Model/UseCaseInterface/convert_twx2_usecase_if.h"
#include "Model/UseCaseInterface/get_twx2_usecase_if.h"
#include "Model/UseCase/fetch_backoff.h"
#include "Model/UseCaseInterface/save_twx2_usecase_if.h"
#include "Utility/async_event.h"
#include "Utility/async_mutex.h"
#include "Utility/background_tasks.h"
#include "Utility/clock.h"
#include "Utility/logger.h"

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

class GetTwx2Usecase : public GetTwx2UseCaseIF {
public:
    static constexpr std::chrono::milliseconds kPause{1000};

    GetTwx2Usecase(std::shared_ptr<Twx2ReceiverIF> receiver, std::shared_ptr<SaveTwx2UsecaseIF> saveUsecase,
                   std::shared_ptr<ConvertTwx2UsecasaeIF> convertUsecase, Logger logger,
                   std::chrono::milliseconds pause = kPause,
                   std::shared_ptr<CertificateKeyChangePromptIF> keyChangePrompt = nullptr,
                   std::shared_ptr<Clock> clock = systemClock());

    // The address a run polls: the projector's own when it was found on the PC's network, else
    // its address on its own access point.
    static QString fileReceiveAddress(const QString& ipAddress, bool isFindManualMode);

    QCoro::Task<> init(QString ipAddr) override;
    QCoro::Task<> startFileReceive(QString ipAddress, bool isFindManualMode, GetTwx2Callbacks callbacks,
                                   BackgroundTasks& tasks) override;
    void registerCallbacks(GetTwx2Callbacks callbacks) override;
    QCoro::Task<> startPolling() override;
    void endPolling() override;
    QCoro::Task<> waitUntilEnd(bool force) override;
    QCoro::Task<bool> setFolderPath(QString tag) override;

private:
    // One run, from its init to its end. An end request belongs to the run it was made for:
    // a later init starts a run of its own and leaves the earlier run's end as it was.
    struct Run {
        explicit Run(std::chrono::milliseconds pause) : backoff(pause) {}

        QString ipAddr;
        bool isPolling = false;
        bool isEnd = false;
        // Prepared and no loop has started yet.
        bool isStop = true;
        // No loop or last presentation of this run is under way.
        bool isTerminated = true;
        // Set once the run's loop, or its last presentation without a loop, has finished.
        AsyncEvent finished;
        // Paces the fetches of a file too large to store.
        FetchBackoff backoff;
    };
    // Marks the run finished however its loop or last presentation ends.
    struct Finish {
        std::shared_ptr<Run> run;
        ~Finish();
    };

    // What a failed storage step reports: the save failure's code, none for a full disk.
    struct StoreFailure {
        std::optional<SaveFileErrorCode> code;
    };

    // Receives the waiting file into the cache folder, stores it, and only then deletes it on
    // the projector.
    QCoro::Task<> receiveFile(Run& run);
    StoreFailure storeFailure(std::exception_ptr error) const;
    QCoro::Task<> reportStoreFailure(StoreFailure failure);
    // Writes the pending files into a presentation; false when that failed.
    QCoro::Task<bool> outputPptx();
    // At the end of a run: writes until no file is pending, or a write fails.
    QCoro::Task<> outputAll();
    QCoro::Task<> finishWithoutLoop(std::shared_ptr<Run> run);
    QCoro::Task<> changeConverterFolder(QString folder);
    static void call(const std::function<void()>& callback);

    std::shared_ptr<Twx2ReceiverIF> _twx2Receiver;
    std::shared_ptr<SaveTwx2UsecaseIF> _saveTwx2Usecase;
    std::shared_ptr<ConvertTwx2UsecasaeIF> _convertTwx2Usecase;
    // The question about a changed certificate key that the receiver may be waiting on.
    std::shared_ptr<CertificateKeyChangePromptIF> _keyChangePrompt;
    Logger _logger;
    std::chrono::milliseconds _pause;
    // The passes' waits and the backoff's moments.
    std::shared_ptr<Clock> _clock;
    GetTwx2Callbacks _callbacks;
    QString _tag;
    // The run of the last init; none before the first.
    std::shared_ptr<Run> _run;
    // Held by a run's preparation and by its loop: a new run waits until the previous loop has
    // written its last presentation, so one loop polls and no pending page is dropped.
    AsyncMutex _loop;
    // The last presentation of a run ended before its loop, and folder changes.
    BackgroundTasks _tasks{_logger};
};
