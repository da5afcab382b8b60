#pragma once

#include "presentation/picture_uris.h"
#include "presentation/pptxgenjs_script_host_binary_data.h"
#include "twx2/twx2_container.h"
#include "twx_conv/presentation_binary_data.h"

#include <QByteArray>
#include <QCoroTask>

#include <cstddef>
#include <optional>

class PictureCuts;
class PptxgenjsLibrary;

// The slides of the files read so far, handed to the script engine file by file while later
// files are still read, so that converting only writes them. The slides are the ones the whole
// model would hold: pictures are shared across files and numbered on as one model numbers them.
// A file whose slides cannot be handed over (content the model refuses, a host that takes whole
// models only, a failure while they are built) ends the staging, and the presentation is then
// built from the whole model.
class StagedSlides {
public:
    // The background cut-outs come from the presentation's, made as the files were read.
    StagedSlides(PptxgenjsLibrary& library, PictureCuts& cuts);

    // Builds what the engine takes of the next file's slides: on a pool thread, as it costs
    // as much as reading the file. Nothing once staging has ended, or when the model refuses
    // the content, which ends it; any other failure ends it and passes through.
    std::optional<PresentationBinaryData> build(const Twx2Container& container);
    // Hands built slides over, on the caller's thread; a host that does not take them, or
    // fails to, ends the staging. The slides of every file built must be added, or staging
    // stopped.
    void add(PresentationBinaryData slides);
    // True while all of the first `containers` files, one at least, are staged and nothing
    // went wrong.
    bool holds(std::size_t containers) const { return _open && _added > 0 && _added == containers; }
    // Files read from now on are not staged.
    void stop() { _open = false; }
    // Writes the staged slides.
    QCoro::Task<QByteArray> write();

private:
    PptxgenjsLibrary& _library;
    PictureUris _pictures;
    BinaryDataSink _sink;
    std::size_t _added = 0;
    bool _open = true;
};
