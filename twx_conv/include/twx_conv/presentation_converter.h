#pragma once

#include "twx_conv/pptxgenjs_script_host_if.h"
#include "twx_conv/presentation_converter_if.h"
#include "twx_conv/presentation_param.h"
#include "twx_conv/presentation_result.h"

#include <QCoroTask>
#include <QObject>

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PictureChecks;
class PictureCuts;
class PptxgenjsLibrary;
struct Twx2Container;
struct Twx2Image;

// Collects parsed whiteboard files and turns them all into one presentation.
// Failures of a whole file, of a conversion or of the library surface as Twx2Exception, whatever
// their cause (malformed XML, content the model refuses, too little memory). Destroying the converter
// ends an init or convert still in flight, on that call, with ConverterClosedError.
// Files are read, their pictures checked and cut, and the model built on pool threads, while
// the caller's event loop goes on; the caller awaits one operation before it starts the next.
class PresentationConverter : public PresentationConverterIF {
public:
    // Configures the log and builds a converter whose library runs on the given script host.
    static std::unique_ptr<PresentationConverter> create(std::unique_ptr<PptxgenjsScriptHostIF> scriptHost);

    // Why a picture shown cannot be used, or nothing: decodes it unless another check is given.
    using PictureCheck = std::function<std::optional<std::string>(const Twx2Image&)>;

    explicit PresentationConverter(std::unique_ptr<PptxgenjsLibrary> library, PictureCheck checkPicture = {});
    ~PresentationConverter() override;

    QCoro::Task<PresentationResult> init(PresentationParam param) override;
    // The most files a presentation holds, as init's param.maxFiles sets it.
    void limitFiles(std::size_t maxFiles);
    // param.bytes must be set. The skip list of the file is answered; nothing is kept on failure.
    // The files of one converter share one budget (the bounds of a presentation): a file that
    // would pass it is refused naming it (param.filename, or its place among the files handed
    // over) and charges nothing; the files before it stay. Beside earlier files the answer is
    // full (the file fits a presentation of its own), as it is past the file bound; in an empty
    // converter, a file past a bound alone gets a Twx2Exception as any other refusal.
    QCoro::Task<PresentationResult> parseTwx2FileFromBytes(PresentationParam param) override;
    // All files parsed so far, in parse order; the list is kept. Pictures that do not decode
    // (checked in the background since their file was parsed) are left out here. The first
    // conversion writes the slides the engine built while the files were read; when a picture
    // was left out, a file's slides could not be built ahead, or for a later conversion, the
    // slides of every file are handed over again at once. The whole model is written when
    // neither can be.
    QCoro::Task<PresentationResult> convert(PresentationParam param) override;

    const std::vector<Twx2Container>& containers() const;
    // The work done on the pictures so far: decodes to check them, decodes and encodes of cut-outs.
    const PictureChecks& pictureChecks() const;
    const PictureCuts& pictureCuts() const;

protected:
    // Runs just before the slides of a file just read are built; does nothing here. Tests make
    // it fail as a file that runs out of memory there would.
    virtual void buildingSlides(const Twx2Container&) {}

private:
    struct Parts;
    // Hands the slides of the files kept, as they are now, over again; whether all were taken.
    QCoro::Task<bool> stageAgain();
    // The presentation of the files kept; any failure passes through.
    QCoro::Task<QByteArray> write();

    std::unique_ptr<PptxgenjsLibrary> _library;
    // What the work on the pool threads touches, shared with that work: when the converter
    // goes, the work still running ends off the caller's thread, and these with it.
    std::shared_ptr<Parts> _parts;
    int _filesHanded = 0;
    std::size_t _maxFiles = std::numeric_limits<std::size_t>::max();
    // Where work done on the pool resumes.
    QObject _context;
};
