#pragma once

#include "Utility/background_tasks.h"

#include <QCoroTask>
#include <QString>

#include <functional>

enum class SaveFileErrorCode { createFolderError, createFileError, otherError };

// What a receive run reports, in the positional order of registration. fileSaveFailed and
// storageFull are awaited (their dialogs hold the run); the others are plain calls.
struct GetTwx2Callbacks {
    std::function<void()> pptxConvertFailed;
    std::function<void()> pptxConvertComplete;
    std::function<void()> pptxConverting;
    std::function<void()> pollingEnd;
    std::function<void()> polling;
    std::function<void()> fileReceiving;
    std::function<QCoro::Task<>(SaveFileErrorCode)> fileSaveFailed;
    std::function<void()> fileSaveComplete;
    std::function<void()> fileSaving;
    std::function<void()> pollingStop;
    std::function<QCoro::Task<>()> storageFull;
};

// The one receive run of the application, reused by every connection.
class GetTwx2UseCaseIF {
public:
    virtual ~GetTwx2UseCaseIF() = default;

    virtual QCoro::Task<> init(QString ipAddr) = 0;
    // Starts the run for the connected projector: prepares it, registers the callbacks and hands
    // the loop to `tasks` without waiting for it. A failure of the preparation passes out; then
    // nothing is registered and no loop starts.
    virtual QCoro::Task<> startFileReceive(QString ipAddress, bool isFindManualMode, GetTwx2Callbacks callbacks,
                                           BackgroundTasks& tasks) = 0;
    virtual void registerCallbacks(GetTwx2Callbacks callbacks) = 0;
    // Runs the polling loop; completes when it has ended.
    virtual QCoro::Task<> startPolling() = 0;
    virtual void endPolling() = 0;
    virtual QCoro::Task<> waitUntilEnd(bool force) = 0;
    // Sets the tag of the save folder; true when the save folder changed.
    virtual QCoro::Task<bool> setFolderPath(QString tag) = 0;
};
