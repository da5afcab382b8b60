#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One way of turning benchmark input files into PPTX bytes inside this process. Each file is
// read when it is handed over, as the application reads a stored file.
class PresentationConversion {
public:
    virtual ~PresentationConversion() = default;
    virtual QCoro::Task<> prepare() = 0; // not timed: engine start, script load
    // Timed. The presentations made, in order: files that fill one start the next, as in the
    // application.
    virtual QCoro::Task<std::vector<QByteArray>> convert(QStringList inputs) = 0;
    // The files left out of every presentation: those refused as they were read, and those that
    // a conversion left out.
    virtual int filesLeftOut() const { return 0; }
    // The peak resident memory of the worker programs it ran, in KiB; none by default.
    virtual qint64 workerPeakResidentKiB() { return 0; }
};

// The script host alone, on one model JSON text, with scripts from the given asset folder.
std::unique_ptr<PresentationConversion> makeGeneratorConversion(const QString& assetFolder);

// The whole converter as the application makes it, on TWX2 files: its worker program started,
// the files sent to it and read, the presentation built, written, generated and sent back.
std::unique_ptr<PresentationConversion> makeConverterConversion(const QString& assetFolder);
