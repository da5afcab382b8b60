#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

// One way of turning benchmark input into PPTX bytes inside this process.
class PresentationConversion {
public:
    virtual ~PresentationConversion() = default;
    virtual QCoro::Task<> prepare() = 0;                                   // not timed: engine start, script load
    virtual QCoro::Task<QByteArray> convert(QList<QByteArray> inputs) = 0; // timed
};

// The script host alone, on one model JSON text, with scripts from the given asset folder.
std::unique_ptr<PresentationConversion> makeGeneratorConversion(const QString& assetFolder);

// The whole converter as the application makes it, on TWX2 files: parse, build, write, generate.
std::unique_ptr<PresentationConversion> makeConverterConversion(const QString& assetFolder);
