#pragma once

#include "Model/GatewayInterface/twx2_converter_if.h"
#include "Utility/async_event.h"
#include "Utility/background_tasks.h"
#include "Utility/logger.h"

#include <exception>

#include <functional>
#include <memory>

class PresentationConverterIF;

// Holds the current presentation converter (and through it its worker and script engines).
class Twx2Converter : public Twx2ConverterIF {
public:
    using Factory = std::function<std::unique_ptr<PresentationConverterIF>()>;

    // In the application the factory is the converter library's createPresentationConverter.
    Twx2Converter(Logger logger, Factory factory);

    void init(int maxFiles) override;
    QCoro::Task<Twx2Added> addSlide(QString path, QString filename) override;
    QCoro::Task<Twx2Presentation> convertToPptx() override;

private:
    // A file that did not fit, read into the next presentation's converter while the
    // presentation before it is written: it comes first into the next one.
    struct ReadAhead {
        QString path;
        QString filename;
        // Not held: when it goes, the reading ends on the spot.
        std::weak_ptr<PresentationConverterIF> converter;
        AsyncEvent done;
        Twx2Added answer;
        std::exception_ptr failure;
    };

    std::shared_ptr<PresentationConverterIF> current() const;
    // A fresh converter whose library loads in the background.
    std::shared_ptr<PresentationConverterIF> start(int maxFiles);
    // Starts the next presentation's converter when there is none yet.
    void startNext();
    static QCoro::Task<> readAhead(std::shared_ptr<ReadAhead> ahead, PresentationConverterIF& converter);

    Logger _logger;
    Factory _factory;
    BackgroundTasks _tasks{_logger};
    // Shared with work in flight, so a replaced converter lives until that work is done. Goes
    // before the tasks: going, it ends the loading of its library (its worker).
    std::shared_ptr<PresentationConverterIF> _presConverter;
    // The next presentation's converter, started as files come so that its worker is up when
    // the presentation before it is written.
    std::shared_ptr<PresentationConverterIF> _next;
    // The file read ahead into the next converter; what it answered is the answer to that file
    // when it comes first after init, and another file coming first ends that converter.
    std::shared_ptr<ReadAhead> _ahead;
    int _maxFiles = 0;
};
