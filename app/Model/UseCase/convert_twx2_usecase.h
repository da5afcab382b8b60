#pragma once

#include "Model/DriverInterface/file_service_if.h"
#include "Model/GatewayInterface/twx2_converter_if.h"
#include "Model/UseCaseInterface/convert_twx2_usecase_if.h"
#include "Utility/async_mutex.h"
#include "Utility/logger.h"

#include <QDateTime>

#include <functional>
#include <memory>

class ConvertTwx2UseCase : public ConvertTwx2UsecasaeIF {
public:
    using Clock = std::function<QDateTime()>;

    ConvertTwx2UseCase(std::shared_ptr<Twx2ConverterIF> converter, std::shared_ptr<FileServiceIF> fileService,
                       Logger logger, Clock clock = {});

    QCoro::Task<> init(int limitSlideNum) override;
    QCoro::Task<bool> addSlide(QByteArray bytes, QString filename) override;
    QCoro::Task<> outputPptx() override;
    QCoro::Task<bool> updateSaveFolderPath(QString path) override;
    int slideNum() const override { return _slideNum; }

private:
    QCoro::Task<> output();

    std::shared_ptr<Twx2ConverterIF> _twx2Conv;
    std::shared_ptr<FileServiceIF> _fileService;
    Logger _logger;
    Clock _clock;
    int _slideNum = 0;
    int _limitSlideNum = 20;
    QString _saveFolderPath;
    // A folder change and the receive run both use the converter; one step at a time, so a
    // file added while a presentation is built is neither lost nor written twice.
    AsyncMutex _busy;
};
