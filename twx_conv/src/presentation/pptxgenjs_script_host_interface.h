#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

// Runs the presentation scripts in a JavaScript engine of its own.
// Failures: LibraryInitializeException (scripts do not load), LibraryProcessException (generation failed).
class PptxgenjsScriptHostInterface {
public:
    virtual ~PptxgenjsScriptHostInterface() = default;

    virtual QCoro::Task<> init() = 0;
    // Presentation model as compact JSON text in, PPTX bytes out.
    virtual QCoro::Task<QByteArray> convert(QString json) = 0;
};
