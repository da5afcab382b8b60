#pragma once

#include "Model/GatewayInterface/twx2_converter_if.h"
#include "Utility/background_tasks.h"
#include "Utility/logger.h"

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
    std::shared_ptr<PresentationConverterIF> current() const;
    // A fresh converter whose library loads in the background.
    std::shared_ptr<PresentationConverterIF> start(int maxFiles);

    Logger _logger;
    Factory _factory;
    BackgroundTasks _tasks{_logger};
    // Shared with work in flight, so a replaced converter lives until that work is done. Goes
    // before the tasks: going, it ends the loading of its library (its worker).
    std::shared_ptr<PresentationConverterIF> _presConverter;
    // The next presentation's converter, started as files come so that its worker is up when
    // the presentation before it is written.
    std::shared_ptr<PresentationConverterIF> _next;
    int _maxFiles = 0;
};
