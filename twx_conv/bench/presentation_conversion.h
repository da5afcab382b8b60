#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

// One way of turning benchmark input into PPTX bytes inside this process. The generator alone
// takes model JSON; the whole converter (parse, build, generate) can take TWX2 files the same way.
class PresentationConversion {
public:
    virtual ~PresentationConversion() = default;
    virtual QCoro::Task<> prepare() = 0;                 // not timed: engine start, script load
    virtual QCoro::Task<QByteArray> convert(QString input) = 0; // timed
};

// The script host on model JSON, with scripts from the given asset folder.
std::unique_ptr<PresentationConversion> makeGeneratorConversion(const QString& assetFolder);
