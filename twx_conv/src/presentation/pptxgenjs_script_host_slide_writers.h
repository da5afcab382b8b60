#pragma once

#include "presentation/javascript_runtime_wrapper.h"
#include "twx_conv/presentation_binary_data.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The rule of the slide writers, in one place: which staged file's slides a writer writes and
// which the main engine keeps, how a heavy file is cut into parts and which writer takes each,
// and how the parts the writers wrote are spliced back in slide order. A file with kWriterShapes,
// or any file once the main engine holds kMainEngineShapes, goes to writers, in parts of about
// kWriterPartShapes shapes (whole slides); each part goes to a writer that has nothing to write,
// or to a new one while there are fewer than the most, else to the one with the least to write.
class SlideWriters {
public:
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
    // writer holding a file at the bound of elements took 704 to 761 MiB. Parts of 2,000 left
    // the last file's parts to fewer writers than were idle.
    static constexpr qsizetype kWriterPartShapes = 1000;
    // The global through which a model's text reaches the scripts' entry points (twx_conv.js),
    // which clear it so that the text can be collected.
    static const QString kModelGlobal;
    // A new writer, its scripts queued to load and its log channel set.
    using MakeWriter = std::function<std::unique_ptr<JavascriptRuntimeWrapper>()>;

    // What the main engine takes of a staged file: all of its slides, or only their pictures
    // when writers write their parts.
    struct MainPart {
        QString json;
        bool picturesOnly = false;
    };
    // The slide parts of the files staged since the presentation began, in slide order (null
    // for the main engine's own slides), or why there are none.
    struct Spliced {
        QStringList parts;
        std::optional<QString> failure;
    };

    SlideWriters(int most, MakeWriter makeWriter);

    // Hands the file's slides to writers when the rule says so; the file's binary data is
    // numbered from `firstBinaryData` within the presentation.
    MainPart stage(PresentationBinaryData& slides, qsizetype firstBinaryData);
    // What the writers wrote, spliced, once each has settled what it was given within the time
    // `remaining` tells of the write's one limit; the writers end either way, before the
    // archive is written.
    QCoro::Task<Spliced> take(std::function<std::chrono::milliseconds()> remaining);
    // A new presentation: what was staged is dropped and the writers end, each on its own
    // thread (an engine is not interrupted between promise jobs).
    void clear();
    // The writers running now.
    std::size_t running() const { return _writers.size(); }

private:
    struct Writer {
        std::unique_ptr<JavascriptRuntimeWrapper> runtime;
        int waiting = 0; // parts handed over and not yet written
    };
    // Per part staged since the presentation began, in order: its writer, or nothing when the
    // main engine writes its slides.
    struct StagedPart {
        std::optional<std::size_t> writer;
        qsizetype slides = 0;
    };

    // The writer to hand a part to, started when the work needs one more.
    std::size_t pickWriter();

    const int _most;
    const MakeWriter _makeWriter;
    std::vector<Writer> _writers;
    std::vector<StagedPart> _staged;
    // The shapes of the files staged that the main engine writes.
    qsizetype _mainShapes = 0;
};
