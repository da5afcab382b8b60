#pragma once

#include "Model/DriverInterface/file_service_if.h"
#include "Model/GatewayInterface/twx2_converter_if.h"
#include "Model/UseCaseInterface/convert_twx2_usecase_if.h"
#include "Utility/async_mutex.h"
#include "Utility/logger.h"
#include "twx_conv/presentation_bounds.h"

#include <QDateTime>
#include <QStringList>

#include <functional>
#include <memory>

class ConvertTwx2UseCase : public ConvertTwx2UsecasaeIF {
public:
    using Clock = std::function<QDateTime()>;

    ConvertTwx2UseCase(std::shared_ptr<Twx2ConverterIF> converter, std::shared_ptr<FileServiceIF> fileService,
                       Logger logger, Clock clock = {});

    QCoro::Task<> init(int limitSlideNum) override;
    QCoro::Task<bool> addSlide(QString storedPath) override;
    QCoro::Task<> outputPptx() override;
    QCoro::Task<bool> updateSaveFolderPath(QString path) override;
    int slideNum() const override { return _slideNum; }

private:
    QCoro::Task<> output();
    // Hands the file to the converter and does as it answers: counts a file that went in, logs
    // one it left out, and puts one that does not fit beside the pending ones first in line for
    // the next presentation.
    QCoro::Task<> addToConverter(QString storedPath);
    // Hands over the files that waited for room, as far as the presentation has room.
    QCoro::Task<> addWaiting();

    std::shared_ptr<Twx2ConverterIF> _twx2Conv;
    std::shared_ptr<FileServiceIF> _fileService;
    Logger _logger;
    Clock _clock;
    int _slideNum = 0;
    // The names of the files pending in the converter, to name them if their presentation fails.
    QStringList _pending;
    // The stored files that came while the pending ones filled the presentation; they go into the
    // next.
    QStringList _waiting;
    // The converter answered that the presentation takes no more: it is to be written before
    // another file goes in.
    bool _due = false;
    int _limitSlideNum = PresentationBounds::kFilesPerPresentation;
    QString _saveFolderPath;
    // A folder change and the receive run both use the converter; one step at a time, so a
    // file added while a presentation is built is neither lost nor written twice.
    AsyncMutex _busy;
};
