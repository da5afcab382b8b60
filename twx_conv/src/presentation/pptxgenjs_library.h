#pragma once

#include "presentation/pptxgenjs_presentation.h"
#include "twx2/twx2_container.h"
#include "twx_conv/pptxgenjs_script_host_if.h"
#include "twx_conv/presentation_option.h"

#include <QByteArray>
#include <QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <span>
#include <vector>

class BinaryDataSink;

// The presentation library: builds the model of the containers and has the script host write it.
class PptxgenjsLibrary {
public:
    explicit PptxgenjsLibrary(std::unique_ptr<PptxgenjsScriptHostIF> scriptHost);

    // Loads the generator scripts; the option is not used.
    QCoro::Task<> init(std::optional<PresentationOption> option = std::nullopt);
    // The PPTX bytes of the generator input made of containers (toGeneratorInput). Library
    // exceptions come from the host.
    QCoro::Task<QByteArray> convert(PresentationBinaryData input);
    // Slides handed to the script host ahead of writeAddedSlides (see PptxgenjsScriptHostIF).
    bool addSlides(PresentationBinaryData slides);
    void dropAddedSlides();
    QCoro::Task<QByteArray> writeAddedSlides();

    static PptxgenjsPresentation toPresentation(std::span<const Twx2Container> containers);
    // What the script host takes: the model's JSON with its pictures and points as bytes.
    static PresentationBinaryData toGeneratorInput(const PptxgenjsPresentation& presentation);
    // The same, numbering the bytes on after what the sink took before.
    static PresentationBinaryData toGeneratorInput(const PptxgenjsPresentation& presentation, BinaryDataSink& sink);

    std::string toString() const { return "PptxgenjsLibrary"; }

private:
    std::unique_ptr<PptxgenjsScriptHostIF> _scriptHost;
};
