#pragma once

#include "Model/DriverInterface/file_service_if.h"
#include "Model/GatewayInterface/twx2_converter_if.h"
#include "Model/UseCaseInterface/convert_twx2_usecase_if.h"
#include "Utility/async_mutex.h"
#include "Utility/logger.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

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
    // Whether the presentation is to be written before another file goes in.
    bool isDue() const { return _full || _slideNum >= _limitSlideNum; }
    // Hands the file to the converter and counts it; a file it refuses is logged, not counted,
    // and one that does not fit beside the pending ones waits first for the next presentation.
    QCoro::Task<> addToConverter(QByteArray bytes, QString filename);
    // Hands over the files that waited for room, as far as the presentation has room.
    QCoro::Task<> addWaiting();
    // After a failed build that held pages carried from an earlier one: a fresh converter with
    // only the files added since, carried in their turn.
    QCoro::Task<> dropCarriedPages();

    std::shared_ptr<Twx2ConverterIF> _twx2Conv;
    std::shared_ptr<FileServiceIF> _fileService;
    Logger _logger;
    Clock _clock;
    int _slideNum = 0;
    // The names of the files pending in the converter, the first `_carried` of them carried
    // from a failed build. A build that fails keeps its files for the next presentation once:
    // a file that always fails the build would otherwise fail every later presentation of the
    // run. The files added after carried ones are kept, to be handed to a fresh converter
    // when the carried ones go.
    QStringList _pending;
    int _carried = 0;
    QList<std::pair<QByteArray, QString>> _addedAfterCarried;
    // The files that came while the pending ones (carried ones among them) filled the
    // presentation; they go into the next one.
    QList<std::pair<QByteArray, QString>> _waiting;
    // A file did not fit beside the pending ones: the presentation is due however few they are.
    bool _full = false;
    int _limitSlideNum = 20;
    QString _saveFolderPath;
    // A folder change and the receive run both use the converter; one step at a time, so a
    // file added while a presentation is built is neither lost nor written twice.
    AsyncMutex _busy;
};
