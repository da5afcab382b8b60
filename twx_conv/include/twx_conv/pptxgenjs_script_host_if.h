#pragma once

#include "twx_conv/presentation_binary_data.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

// Runs the presentation scripts in a JavaScript engine of its own.
// Failures: LibraryInitializeException (scripts do not load), LibraryProcessException (generation failed).
// Destroying the host ends its work in flight at once: a caller still waiting gets ConverterClosedError.
class PptxgenjsScriptHostIF {
public:
    virtual ~PptxgenjsScriptHostIF() = default;

    virtual QCoro::Task<> init() = 0;
    // Presentation model as compact JSON text, its pictures and points as bytes (see
    // PresentationBinaryData), in; PPTX bytes out.
    virtual QCoro::Task<QByteArray> convert(PresentationBinaryData model) = 0;
};
