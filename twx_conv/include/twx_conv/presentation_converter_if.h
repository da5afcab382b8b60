#pragma once

#include "twx_conv/presentation_param.h"
#include "twx_conv/presentation_result.h"

#include <QCoroTask>

// Collects parsed whiteboard files and turns them all into one presentation.
// A file that cannot be read is refused with a Twx2Exception (or XmlParseError) naming it
// (param.filename, or its place among the files handed over); the files before it stay.
// Destroying the converter ends an operation still in flight, on that call, with
// ConverterClosedError. The caller awaits one file or conversion before it starts the next.
class PresentationConverterIF {
public:
    virtual ~PresentationConverterIF() = default;

    // param.maxFiles bounds the files of the presentation (none without it).
    virtual QCoro::Task<PresentationResult> init(PresentationParam param) = 0;
    // param.bytes must be set, or for the converter of createPresentationConverter param.path,
    // the stored file it reads itself (the converter inside its worker refuses a path). The skip
    // list of the file is answered, and whether it went in: the converter alone decides that the
    // presentation is full, by its file bound or by the content bounds its files share; a full
    // presentation keeps nothing of the file.
    virtual QCoro::Task<PresentationResult> parseTwx2FileFromBytes(PresentationParam param) = 0;
    // All files parsed so far, in parse order, but those it leaves out, which the result names
    // (a presentation of nothing when it leaves out every file); the list is kept.
    virtual QCoro::Task<PresentationResult> convert(PresentationParam param) = 0;
};
