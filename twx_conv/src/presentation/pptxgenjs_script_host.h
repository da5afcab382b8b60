#pragma once

#include "presentation/javascript_runtime_wrapper.h"
#include "presentation/pptxgenjs_script_host_slide_writers.h"
#include "presentation/text_asset_reader.h"
#include "twx_conv/pptxgenjs_script_host_if.h"

#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

// Loads the generator scripts into one engine and has them write presentations, through the
// entry points of twx_conv.js, each called by name.
// With slide writers (engines of their own, SlideWriters), the slide parts of the staged files
// are written by them as the files arrive, several at once, while the main engine holds the
// presentation around them (pictures, backgrounds, relations) and writes it with their slide
// parts: writing the slides took most of the generation's time, on one thread. One write waits
// no longer than the limit, for all engines together.
class PptxgenjsScriptHost : public PptxgenjsScriptHostIF {
public:
    // A generator that never settles, or a queued script that never ends, would hold the receive
    // run and the application's exit.
    static constexpr std::chrono::milliseconds kDefaultPromiseLimit = std::chrono::seconds(60);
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
    std::size_t slideWriters() const { return _writers.running(); }

private:
    QCoro::Task<> loadScript();
    // The time left until the deadline, none once it has passed.
    std::chrono::milliseconds remaining(std::chrono::steady_clock::time_point deadline) const;
    // Evaluates a generator call and answers the presentation its promise settles with within
    // the limit.
    QCoro::Task<QByteArray> generate(QString call, std::chrono::milliseconds limit);
    // The presentation that an evaluated generator call's promise settles with within the limit.
    QCoro::Task<QByteArray> answer(JsEvaluationResult evaluated, std::chrono::milliseconds limit);
    // Logs why slides could not be added or written and throws LibraryProcessException.
    [[noreturn]] static void throwAddFailure(const QString& failure);

    std::unique_ptr<JavascriptRuntimeWrapper> _runtime;
    TextAssetReader& _assets;
    const std::chrono::milliseconds _promiseLimit;
    const Clock _clock;
    bool _loaded = false;
    // Slides were added since the last write: the next part adds to them.
    bool _adding = false;
    SlideWriters _writers;
    // The binary data entries of the files staged so far: the next file's are numbered on.
    qsizetype _stagedBinaryData = 0;
};

// A script host on the given engine, reading the scripts from the application's assets, with
// up to `slideWriters` engines of its own writing slides.
std::unique_ptr<PptxgenjsScriptHost> getPptxgenjs(std::unique_ptr<JavascriptRuntimeWrapper> runtime,
                                                  int slideWriters = 0);
