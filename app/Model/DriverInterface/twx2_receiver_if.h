#pragma once

#include <QCoroTask>
#include <QString>

enum class CheckTwx2Response { fileExist, fileNotFound, checkFailed };

enum class FileReceiveResult { succeeded, failed };

// What became of a fetch. Only a received file is left at the path it was fetched into.
enum class FetchTwx2Result {
    received,
    // Past the receiver's storing bound: refused, it stays on the projector.
    tooLarge,
    failed,
};

// The projector's whiteboard-file requests. They never fail: every failure is a failed case.
class Twx2ReceiverIF {
public:
    virtual ~Twx2ReceiverIF() = default;

    // A fresh web client for a run against the given address.
    virtual QCoro::Task<> init(QString ipAddr) = 0;
    virtual QCoro::Task<CheckTwx2Response> checkTwx2() = 0;
    // Fetches the offered file into the file at `path`, written as it arrives; a file past the
    // receiver's storing bound is refused.
    virtual QCoro::Task<FetchTwx2Result> requestTwx2(QString path) = 0;
    // Asks the projector to delete the file it offered.
    virtual QCoro::Task<FileReceiveResult> notifyReceivedEnd() = 0;
    virtual void dispose() = 0;
};
