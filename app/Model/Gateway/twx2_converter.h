#pragma once

#include "Model/GatewayInterface/twx2_converter_if.h"
#include "Utility/async_event.h"
#include "Utility/background_tasks.h"
#include "Utility/logger.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>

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
    // What reading a file ahead came to; shared with the reading, which the converter's going
    // ends on the spot.
    struct ReadAheadOutcome {
        AsyncEvent done;
        Twx2Added answer;
        std::exception_ptr failure;
    };
    // A file that did not fit, read into a converter of its own while the presentation before it
    // is written: that converter is the next presentation's, and the file comes first into it.
    struct ReadAhead {
        QString path;
        QString filename;
        std::shared_ptr<PresentationConverterIF> converter;
        std::shared_ptr<ReadAheadOutcome> outcome;
    };

    std::shared_ptr<PresentationConverterIF> current() const;
    // A fresh converter whose library loads in the background.
    std::shared_ptr<PresentationConverterIF> start(int maxFiles);
    // Starts the next presentation's converter when there is none yet.
    void startNext();
    static QCoro::Task<> readAhead(std::shared_ptr<ReadAheadOutcome> outcome, PresentationConverterIF& converter,
                                   QString path, QString filename);

    Logger _logger;
    Factory _factory;
    BackgroundTasks _tasks{_logger};
    // Shared with work in flight, so a replaced converter lives until that work is done. Goes
    // before the tasks: going, it ends the loading of its library (its worker).
    std::shared_ptr<PresentationConverterIF> _presConverter;
    // The next presentation's converter, started as files come so that its worker is up when
    // the presentation before it is written.
    std::shared_ptr<PresentationConverterIF> _next;
    // The file read ahead and the converter it went into, taken at the next init; what it
    // answered is the answer to that file when it comes first after init, and another file
    // coming first ends that converter.
    std::optional<ReadAhead> _ahead;
    int _maxFiles = 0;
};
