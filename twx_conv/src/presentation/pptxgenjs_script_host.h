#pragma once

#include "presentation/javascript_runtime_wrapper.h"
#include "presentation/text_asset_reader.h"
#include "twx_conv/pptxgenjs_script_host_if.h"

#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Loads the generator scripts into one engine and has `Twx2Conv.generate` write presentations.
// With slide writers (engines of their own), each staged file's slide parts are written by one
// of them as the file arrives, several at once, while the main engine holds the presentation
// around them (pictures, backgrounds, relations) and writes it with their slide parts: writing
// the slides took most of the generation's time, on one thread. A file with kWriterShapes, or
// any file once the main engine holds kMainEngineShapes, goes to a writer that has nothing to
// write, or to a new one while there are fewer than the most, else to the one with the least to
// write; the writers go once their parts are taken, before the archive is written. One write
// waits no longer than the limit, for all engines together.
class PptxgenjsScriptHost : public PptxgenjsScriptHostIF {
public:
    // A generator that never settles, or a queued script that never ends, would hold the receive
    // run and the application's exit.
    static constexpr std::chrono::milliseconds kDefaultPromiseLimit = std::chrono::seconds(60);
    // A file with fewer shapes is written by the main engine while it holds few (below): a
    // writer costs more to start (about 0.1 s of loading) than it takes off one light file
    // (about 0.1 ms a shape).
    static constexpr qsizetype kWriterShapes = 1000;
    // The shapes of light files that the main engine keeps to write itself: past them, a
    // presentation of many light files goes on growing, and the writers load while its later
    // files are read (twenty files of 200 shapes converted in 0.51 s, against 0.55 s with a
    // share of 1,000 and 0.60 s with every light file on the main engine).
    static constexpr qsizetype kMainEngineShapes = 200;
    // The shapes of one part of a heavy file that a writer takes at a time (whole slides): one
    // writer holding a file at the bound of elements took 704 to 761 MiB.
    static constexpr qsizetype kWriterPartShapes = 2000;
    static const QStringList kScriptKeys;
    // What a write's one limit is measured by.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    PptxgenjsScriptHost(std::unique_ptr<JavascriptRuntimeWrapper> runtime, TextAssetReader& assets,
                        std::chrono::milliseconds promiseLimit = kDefaultPromiseLimit, int slideWriters = 0,
                        Clock clock = &std::chrono::steady_clock::now);
    ~PptxgenjsScriptHost() override;

    QCoro::Task<> init() override;
    // Takes the model over; moving it in lets its memory go as soon as the engine has it.
    QCoro::Task<QByteArray> convert(PresentationBinaryData model) override;
    // The model as JSON text, its pictures and points written in it.
    QCoro::Task<QByteArray> convert(QString json);
    bool addSlides(PresentationBinaryData slides) override;
    void dropAddedSlides() override;
    QCoro::Task<QByteArray> writeAddedSlides() override;

    JavascriptRuntimeWrapper& runtime() { return *_runtime; }
    // The slide writers running now.
    std::size_t slideWriters() const { return _writers.size(); }

private:
    // The slide parts of the files staged since the last write, in slide order, or why there
    // are none.
    struct SlideParts {
        QStringList parts;
        std::optional<QString> failure;
    };

    QCoro::Task<> loadScript();
    // The writer to hand a heavy file to, started when the work needs one more.
    std::size_t pickWriter();
    // Ends the writers: what they still do or hold is dropped, and they end on their own
    // threads (an engine is not interrupted between promise jobs).
    void endWriters();
    // The time left until the deadline, none once it has passed.
    std::chrono::milliseconds remaining(std::chrono::steady_clock::time_point deadline) const;
    // Takes the writers' parts by the deadline, and ends them.
    QCoro::Task<SlideParts> takeSlideParts(std::chrono::steady_clock::time_point deadline);
    // Evaluates a generator call and answers the presentation its promise settles with within
    // the limit.
    QCoro::Task<QByteArray> generate(QString call, std::chrono::milliseconds limit);

    std::unique_ptr<JavascriptRuntimeWrapper> _runtime;
    TextAssetReader& _assets;
    const std::chrono::milliseconds _promiseLimit;
    const Clock _clock;
    bool _loaded = false;
    // Slides were added since the last write: the next part adds to them.
    bool _adding = false;
    const int _slideWriterCount;
    struct Writer {
        std::unique_ptr<JavascriptRuntimeWrapper> runtime;
        int waiting = 0; // files handed over and not yet written
    };
    std::vector<Writer> _writers;
    // Per file staged since the last write, in order, and per part of a heavy file: its writer,
    // or nothing when the main engine writes its slides.
    struct StagedPart {
        std::optional<std::size_t> writer;
        qsizetype slides = 0;
    };
    std::vector<StagedPart> _staged;
    // The binary data entries of the files staged so far: the next file's are numbered on.
    qsizetype _stagedBinaryData = 0;
    // The shapes of the files staged since the last write that the main engine writes.
    qsizetype _mainShapes = 0;
};

// A script host on the given engine, reading the scripts from the application's assets, with
// up to `slideWriters` engines of its own writing slides.
std::unique_ptr<PptxgenjsScriptHost> getPptxgenjs(std::unique_ptr<JavascriptRuntimeWrapper> runtime,
                                                  int slideWriters = 0);
