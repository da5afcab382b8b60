#pragma once

#include "presentation/javascript_runtime_wrapper.h"
#include "presentation/text_asset_reader.h"
#include "twx_conv/pptxgenjs_script_host_if.h"

#include <QStringList>

#include <chrono>
#include <memory>

// Loads the generator scripts into one engine and has `Twx2Conv.generate` write presentations.
class PptxgenjsScriptHost : public PptxgenjsScriptHostIF {
public:
    // A generator that never settles, or a queued script that never ends, would hold the receive
    // run and the application's exit.
    static constexpr std::chrono::milliseconds kDefaultPromiseLimit = std::chrono::seconds(60);
    static const QStringList kScriptKeys;

    PptxgenjsScriptHost(std::unique_ptr<JavascriptRuntimeWrapper> runtime, TextAssetReader& assets,
                        std::chrono::milliseconds promiseLimit = kDefaultPromiseLimit);
    ~PptxgenjsScriptHost() override;

    QCoro::Task<> init() override;
    // Takes the model over; moving it in lets its memory go as soon as the engine has it.
    QCoro::Task<QByteArray> convert(PresentationBinaryData model) override;
    // The model as JSON text, its pictures and points written in it.
    QCoro::Task<QByteArray> convert(QString json);
    bool addSlides(PresentationBinaryData slides) override;
    QCoro::Task<QByteArray> writeAddedSlides() override;

    JavascriptRuntimeWrapper& runtime() { return *_runtime; }

private:
    QCoro::Task<> loadScript();
    // Evaluates a generator call and answers the presentation its promise settles with.
    QCoro::Task<QByteArray> generate(QString call);

    std::unique_ptr<JavascriptRuntimeWrapper> _runtime;
    TextAssetReader& _assets;
    const std::chrono::milliseconds _promiseLimit;
    bool _loaded = false;
    // Slides were added since the last write: the next part adds to them.
    bool _adding = false;
};

// A script host on the given engine, reading the scripts from the application's assets.
std::unique_ptr<PptxgenjsScriptHost> getPptxgenjs(std::unique_ptr<JavascriptRuntimeWrapper> runtime);
