#pragma once

#include "twx_conv/presentation_binary_data.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <stdexcept>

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

    // Slides handed over ahead, in the form convert takes, while later files are still read:
    // the engine builds them meanwhile. False when this host takes whole models only.
    virtual bool addSlides(PresentationBinaryData) { return false; }
    // Slides added and not written are dropped: the next addSlides starts a new presentation.
    virtual void dropAddedSlides() {}
    // PPTX bytes of the slides added since the last write or convert. A slide part that failed
    // in the engine fails the write with LibraryProcessException.
    virtual QCoro::Task<QByteArray> writeAddedSlides()
    {
        throw std::logic_error("This script host takes whole models only.");
    }
};
