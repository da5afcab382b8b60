#include "Model/UseCase/convert_twx2_usecase.h"

#include "Model/DriverInterface/persistence_exceptions.h"

#include <optional>
#include <string>

ConvertTwx2UseCase::ConvertTwx2UseCase(std::shared_ptr<Twx2ConverterIF> converter,
                                       std::shared_ptr<FileServiceIF> fileService, Logger logger, Clock clock)
    : _twx2Conv(std::move(converter)),
      _fileService(std::move(fileService)),
      _logger(std::move(logger)),
      _clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTime))
{
}

QCoro::Task<> ConvertTwx2UseCase::init(int limitSlideNum)
{
    const auto guard = co_await _busy.lock();
    _limitSlideNum = limitSlideNum;
    try {
        _twx2Conv->init();
    } catch (const std::exception& e) {
        throw GeneralException(std::string("Failed to init PresentationConverter: ") + e.what());
    }
    _slideNum = 0;
    _full = false;
    _pending.clear();
    _carried = 0;
    _addedAfterCarried.clear();
    _waiting.clear();
}

QCoro::Task<bool> ConvertTwx2UseCase::addSlide(QByteArray bytes, QString filename)
{
    const auto guard = co_await _busy.lock();
    // Pages carried from a failed build may fill the presentation already.
    if (isDue())
        _waiting.append({std::move(bytes), std::move(filename)});
    else
        co_await addToConverter(std::move(bytes), std::move(filename));
    co_return isDue();
}

QCoro::Task<> ConvertTwx2UseCase::addToConverter(QByteArray bytes, QString filename)
{
    try {
        auto adding = _twx2Conv->addSlide(bytes, filename);
        co_await adding;
        ++_slideNum;
        _pending.append(filename);
        if (_carried > 0)
            _addedAfterCarried.append({std::move(bytes), std::move(filename)});
    } catch (const PresentationFullException& e) {
        // Ahead of the files that came after it.
        _logger.info(std::string("The presentation is full: ") + e.what());
        _waiting.prepend({std::move(bytes), std::move(filename)});
        _full = true;
    } catch (const std::exception& e) {
        _logger.error(std::string("Exception addSlide Num: ") + e.what());
    }
}

QCoro::Task<> ConvertTwx2UseCase::addWaiting()
{
    while (!_waiting.isEmpty() && !isDue()) {
        auto [bytes, filename] = _waiting.takeFirst();
        co_await addToConverter(std::move(bytes), std::move(filename));
    }
}

QCoro::Task<> ConvertTwx2UseCase::outputPptx()
{
    const auto guard = co_await _busy.lock();
    co_await output();
}

QCoro::Task<> ConvertTwx2UseCase::output()
{
    if (_slideNum == 0) {
        _logger.info("No pages pending; no presentation written");
        co_return;
    }
    QByteArray pptx;
    std::optional<std::string> failure;
    try {
        pptx = co_await _twx2Conv->convertToPptx();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) {
        _logger.error("Exception outputPptx: " + *failure);
        if (_carried == 0) {
            // Kept for the next presentation, once; their stored files stay where they are.
            _carried = _slideNum;
            _addedAfterCarried.clear();
        } else {
            co_await dropCarriedPages();
        }
        throw GeneralException("Failed to convert PPTX");
    }
    const QString stem = _clock().time().toString(QStringLiteral("HHmmss"));
    _fileService->saveNewFile(_saveFolderPath, stem, QStringLiteral(".pptx"), pptx);
    try {
        _twx2Conv->init();
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to clear convertedData: ") + e.what());
    }
    _slideNum = 0;
    _full = false;
    _pending.clear();
    _carried = 0;
    _addedAfterCarried.clear();
    co_await addWaiting();
    // The files that waited may fill the next presentation too: it is written now, not when
    // another file comes, which may be never.
    if (isDue())
        co_await output();
}

QCoro::Task<> ConvertTwx2UseCase::dropCarriedPages()
{
    // Their stored files stay in the folder they were received into.
    _logger.error("Left out of the presentations after two failed builds: " +
                  _pending.mid(0, _carried).join(QStringLiteral(", ")).toStdString());
    const auto added = std::exchange(_addedAfterCarried, {});
    _pending.clear();
    _carried = 0;
    _slideNum = 0;
    _full = false;
    try {
        _twx2Conv->init();
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to clear convertedData: ") + e.what());
        co_return;
    }
    for (const auto& [bytes, filename] : added)
        co_await addToConverter(bytes, filename);
    // They were in a failed build too: the next one that fails drops them.
    _carried = _slideNum;
    co_await addWaiting();
}

QCoro::Task<bool> ConvertTwx2UseCase::updateSaveFolderPath(QString path)
{
    const auto guard = co_await _busy.lock();
    if (path == _saveFolderPath)
        co_return false;
    co_await output();
    _saveFolderPath = path;
    co_return true;
}
