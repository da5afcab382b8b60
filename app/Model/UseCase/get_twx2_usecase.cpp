#include "Model/UseCase/get_twx2_usecase.h"

#include "Entity/pj_param.h"
#include "twx_conv/presentation_bounds.h"

GetTwx2Usecase::GetTwx2Usecase(std::shared_ptr<Twx2ReceiverIF> receiver, std::shared_ptr<SaveTwx2UsecaseIF> saveUsecase,
                               std::shared_ptr<ConvertTwx2UsecasaeIF> convertUsecase, Logger logger,
                               std::chrono::milliseconds pause,
                               std::shared_ptr<CertificateKeyChangePromptIF> keyChangePrompt,
                               std::shared_ptr<Clock> clock)
    : _twx2Receiver(std::move(receiver)),
      _saveTwx2Usecase(std::move(saveUsecase)),
      _convertTwx2Usecase(std::move(convertUsecase)),
      _keyChangePrompt(std::move(keyChangePrompt)),
      _logger(std::move(logger)),
      _pause(pause),
      _clock(std::move(clock))
{
}

GetTwx2Usecase::Finish::~Finish()
{
    run->isTerminated = true;
    run->finished.set();
}

void GetTwx2Usecase::call(const std::function<void()>& callback)
{
    if (callback)
        callback();
}

QCoro::Task<> GetTwx2Usecase::init(QString ipAddr)
{
    // A loop of an earlier run that was never ended stops after its pass.
    if (_run)
        _run->isPolling = false;
    // From here on an end request ends this run, even while it is being prepared.
    const auto run = std::make_shared<Run>(_pause);
    run->ipAddr = std::move(ipAddr);
    _run = run;
    if (_keyChangePrompt)
        _keyChangePrompt->allow();
    try {
        const auto loop = co_await _loop.lock();
        co_await _saveTwx2Usecase->updateSaveFolderPath(_tag);
        co_await _convertTwx2Usecase->init(PresentationBounds::kFilesPerPresentation);
        const QString folder = _saveTwx2Usecase->saveFolderPath();
        co_await _convertTwx2Usecase->updateSaveFolderPath(folder);
    } catch (...) {
        // A run that could not be prepared has nothing to end.
        run->isEnd = true;
        throw;
    }
}

void GetTwx2Usecase::registerCallbacks(GetTwx2Callbacks callbacks)
{
    _callbacks = std::move(callbacks);
}

QString GetTwx2Usecase::fileReceiveAddress(const QString& ipAddress, bool isFindManualMode)
{
    return isFindManualMode ? ipAddress : kAccessPointIpAddress;
}

QCoro::Task<> GetTwx2Usecase::startFileReceive(QString ipAddress, bool isFindManualMode, GetTwx2Callbacks callbacks,
                                               BackgroundTasks& tasks)
{
    co_await init(fileReceiveAddress(ipAddress, isFindManualMode));
    registerCallbacks(std::move(callbacks));
    tasks.start(startPolling(), "The receive run");
}

QCoro::Task<> GetTwx2Usecase::startPolling()
{
    const auto run = _run;
    if (!run)
        co_return;
    const auto loop = co_await _loop.lock();
    // Ended, or replaced by a newer run, while it waited for its turn.
    if (run->isEnd || run != _run)
        co_return;
    run->isPolling = true;
    run->isStop = false;
    run->isTerminated = false;
    const Finish finish{run};
    co_await _twx2Receiver->init(run->ipAddr);

    while (run->isPolling) {
        call(_callbacks.polling);
        const CheckTwx2Response check = co_await _twx2Receiver->checkTwx2();
        if (check == CheckTwx2Response::fileExist && run->backoff.due(_clock->monotonicNow())) {
            _logger.debug("A whiteboard file is waiting");
            call(_callbacks.fileReceiving);
            co_await receiveFile(*run);
        } else if (check == CheckTwx2Response::fileExist) {
            _logger.debug("The waiting file was too large to store; it is not fetched yet");
        } else if (check == CheckTwx2Response::fileNotFound) {
            _logger.debug("No whiteboard file waiting");
            run->backoff.reset();
        } else {
            _logger.error("Failed to check for a waiting file");
        }
        co_await _clock->sleepFor(_pause);
    }
    _twx2Receiver->dispose();

    if (run->isEnd) {
        co_await outputAll();
        run->isTerminated = true;
        call(_callbacks.pollingEnd);
    } else {
        call(_callbacks.pollingStop);
    }
}

GetTwx2Usecase::StoreFailure GetTwx2Usecase::storeFailure(std::exception_ptr error) const
{
    try {
        std::rethrow_exception(error);
    } catch (const FolderCreationException& e) {
        _logger.error(e.toString());
        return {SaveFileErrorCode::createFolderError};
    } catch (const StorageFullException& e) {
        _logger.error(e.toString());
        return {std::nullopt};
    } catch (const FileCreationException& e) {
        _logger.error(e.toString());
        return {SaveFileErrorCode::createFileError};
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to save the received file: ") + e.what());
    }
    return {SaveFileErrorCode::otherError};
}

// A file that was not stored stays on the projector and is offered again on a later pass.
QCoro::Task<> GetTwx2Usecase::reportStoreFailure(StoreFailure failure)
{
    if (!failure.code) {
        if (_callbacks.storageFull)
            co_await _callbacks.storageFull();
        co_await outputPptx();
    } else if (_callbacks.fileSaveFailed) {
        co_await _callbacks.fileSaveFailed(*failure.code);
    }
}

QCoro::Task<> GetTwx2Usecase::receiveFile(Run& run)
{
    std::optional<StoreFailure> failure;
    QString receivingPath;
    try {
        receivingPath = co_await _saveTwx2Usecase->prepareReceiving();
    } catch (...) {
        failure = storeFailure(std::current_exception());
    }
    if (failure) {
        co_await reportStoreFailure(*failure);
        co_return;
    }

    // The file goes to disk as it arrives; a refused or broken one leaves nothing there.
    const FetchTwx2Result fetched = co_await _twx2Receiver->requestTwx2(receivingPath);
    if (fetched == FetchTwx2Result::tooLarge) {
        // Fetched again only after a wait that grows, not at every pass.
        const auto wait = run.backoff.refused(_clock->monotonicNow());
        _logger.error("The waiting file is too large to store; it stays on the projector and is fetched again in " +
                      std::to_string(wait.count()) + " ms at the earliest");
        co_return;
    }
    if (fetched == FetchTwx2Result::failed) {
        _logger.error("Failed to fetch the waiting file");
        co_return;
    }
    run.backoff.reset();

    call(_callbacks.fileSaving);
    QString stored;
    try {
        stored = _saveTwx2Usecase->storeReceivedFile(receivingPath);
    } catch (...) {
        failure = storeFailure(std::current_exception());
    }
    if (failure) {
        co_await reportStoreFailure(*failure);
        co_return;
    }

    // Deleted only now that our copy exists; if the delete fails the file comes again.
    const FileReceiveResult deleted = co_await _twx2Receiver->notifyReceivedEnd();
    if (deleted == FileReceiveResult::failed)
        _logger.error("The projector did not delete the stored file; it may be received again");
    call(_callbacks.fileSaveComplete);
    // Handed on unread: the converter looks at its size before it reads it.
    auto adding = _convertTwx2Usecase->addSlide(stored);
    const bool presentationDue = co_await adding;
    if (presentationDue)
        co_await outputPptx();
}

QCoro::Task<bool> GetTwx2Usecase::outputPptx()
{
    if (_convertTwx2Usecase->slideNum() == 0) {
        _logger.info("No received file pending for a presentation");
        co_return true;
    }
    call(_callbacks.pptxConverting);
    std::optional<std::string> failure;
    try {
        co_await _convertTwx2Usecase->outputPptx();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) {
        _logger.error("Failed to output pptx: " + *failure);
        call(_callbacks.pptxConvertFailed);
        co_return false;
    }
    call(_callbacks.pptxConvertComplete);
    co_return true;
}

QCoro::Task<> GetTwx2Usecase::outputAll()
{
    // Files that waited for room are pending once the presentation before them is written.
    do {
        auto writing = outputPptx();
        if (!co_await writing)
            co_return;
    } while (_convertTwx2Usecase->slideNum() > 0);
}

void GetTwx2Usecase::endPolling()
{
    const auto run = _run;
    if (!run || run->isEnd)
        return;
    run->isEnd = true;
    run->isPolling = false;
    // A question left open for this run would hold its loop until the user answers.
    if (_keyChangePrompt)
        _keyChangePrompt->withdraw();
    if (run->isStop) {
        // The run counts as ended only once its last presentation is written.
        run->isTerminated = false;
        _tasks.start(finishWithoutLoop(run), "The last presentation of the run");
    }
}

QCoro::Task<> GetTwx2Usecase::finishWithoutLoop(std::shared_ptr<Run> run)
{
    // Takes the loop's place: a loop still finishing goes first, and one about to start sees the end.
    const auto loop = co_await _loop.lock();
    const Finish finish{run};
    co_await outputAll();
    run->isTerminated = true;
    call(_callbacks.pollingEnd);
}

QCoro::Task<> GetTwx2Usecase::waitUntilEnd(bool force)
{
    if (force) {
        endPolling();
        co_return;
    }
    if (const auto run = _run; run && !run->isTerminated)
        co_await run->finished.wait();
    co_await _tasks.waitForAll();
}

QCoro::Task<bool> GetTwx2Usecase::setFolderPath(QString tag)
{
    _tag = tag;
    const bool changed = co_await _saveTwx2Usecase->updateSaveFolderPath(tag);
    _tasks.start(changeConverterFolder(_saveTwx2Usecase->saveFolderPath()),
                 "Writing the pending presentation before the folder change");
    co_return changed;
}

QCoro::Task<> GetTwx2Usecase::changeConverterFolder(QString folder)
{
    const bool changed = co_await _convertTwx2Usecase->updateSaveFolderPath(folder);
    if (changed)
        _logger.debug("The converter moved to the new save folder");
}
