#include "Model/UseCase/convert_twx2_usecase.h"

#include "Model/DriverInterface/persistence_exceptions.h"

#include <QFileInfo>

#include <algorithm>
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
        _twx2Conv->init(_limitSlideNum);
    } catch (const std::exception& e) {
        throw GeneralException(std::string("Failed to init PresentationConverter: ") + e.what());
    }
    _slideNum = 0;
    _due = false;
    _pending.clear();
    _waiting.clear();
}

QCoro::Task<bool> ConvertTwx2UseCase::addSlide(QString storedPath)
{
    const auto guard = co_await _busy.lock();
    if (_due)
        _waiting.append(std::move(storedPath));
    else
        co_await addToConverter(std::move(storedPath));
    co_return _due;
}

QCoro::Task<> ConvertTwx2UseCase::addToConverter(QString storedPath)
{
    // Named as stored, so a file that the presentation leaves out can be found in the folder.
    const QString filename = QFileInfo(storedPath).fileName();
    auto adding = _twx2Conv->addSlide(storedPath, filename);
    const Twx2Added added = co_await adding;
    switch (added.kind) {
    case Twx2Added::Kind::added:
    case Twx2Added::Kind::last:
        ++_slideNum;
        _pending.append(filename);
        _due = added.kind == Twx2Added::Kind::last;
        break;
    case Twx2Added::Kind::full:
        // Ahead of the files that came after it.
        _logger.info(std::string("The presentation is full: ") + added.reason);
        _waiting.prepend(std::move(storedPath));
        _due = true;
        break;
    case Twx2Added::Kind::leftOut:
        // Its stored file stays in the folder it was received into.
        _logger.error(added.reason);
        break;
    }
}

QCoro::Task<> ConvertTwx2UseCase::addWaiting()
{
    while (!_waiting.isEmpty() && !_due)
        co_await addToConverter(_waiting.takeFirst());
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
    Twx2Presentation written;
    std::optional<std::string> failure;
    try {
        written = co_await _twx2Conv->convertToPptx();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // The converter has left out what it could not write; whatever it left out, or all of them
    // when no file converts, is named here once. Their stored files stay where they are.
    if (failure) {
        _logger.error("Exception outputPptx: " + *failure);
        for (const QString& name : std::as_const(_pending))
            _logger.error(name.toStdString() + " left out: no file of its presentation could be written");
    } else {
        for (const Twx2LeftOut& file : written.leftOut)
            _logger.error(file.name + " left out: " + file.reason);
        // With every file left out the presentation holds nothing, and is not written, as when
        // the only file was refused as it was read.
        const bool allLeftOut = std::all_of(_pending.begin(), _pending.end(), [&](const QString& name) {
            return std::any_of(written.leftOut.begin(), written.leftOut.end(),
                               [&](const Twx2LeftOut& file) { return file.name == name.toStdString(); });
        });
        if (allLeftOut) {
            _logger.info("Every file was left out; no presentation written");
        } else {
            const QString stem = _clock().time().toString(QStringLiteral("HHmmss"));
            _fileService->saveNewFile(_saveFolderPath, stem, QStringLiteral(".pptx"), written.pptx);
        }
    }
    try {
        _twx2Conv->init(_limitSlideNum);
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to clear convertedData: ") + e.what());
    }
    _slideNum = 0;
    _due = false;
    _pending.clear();
    co_await addWaiting();
    if (failure)
        throw GeneralException("Failed to convert PPTX");
    // The files that waited may fill the next presentation too: it is written now, not when
    // another file comes, which may be never.
    if (_due)
        co_await output();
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
