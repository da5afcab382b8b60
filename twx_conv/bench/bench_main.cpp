// Conversion of a large whiteboard presentation, against node running the same PptxGenJS and
// JSZip scripts on the same model JSON (the one our converter builds from the same files).
// Each side is a child process; the time is the conversion alone as the child measures it
// (engine start and script loading left out, but for the whole conversion, which starts the
// converter's worker program as the application does), the memory the child's peak resident
// set as it reports it, with the peak of its worker added. Every side's presentation is then compared with node's, and
// the last lines give the verdict: each side's time and peak memory, and the whole
// conversion's ratios to node's. With TWX_CONV_BENCH_OUTPUT naming a folder, the inputs and
// every side's presentation are left there.
#include "bench_model.h"
#include "bench_twx2_files.h"
#include "child_process.h"
#include "writing_charges.h"
#include "hostile_twx2_files.h"
#include "presentation_check.h"
#include "test_twx2_files.h"
#include "twx2/twx2_limits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <map>
#include <sstream>

namespace {

struct Inputs {
    QTemporaryDir temporary;
    QDir folder;
    bool keep = false;
    std::vector<std::string> twx2Paths;
    std::string modelPath;
    qint64 twx2Bytes = 0;
    qint64 modelBytes = 0;
};

qint64 writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    return bytes.size();
}

const Inputs& inputs()
{
    static Inputs instance = [] {
        Inputs in;
        const QString kept = qEnvironmentVariable("TWX_CONV_BENCH_OUTPUT");
        in.keep = !kept.isEmpty();
        in.folder = QDir(in.keep ? kept : in.temporary.path());
        if (!in.folder.mkpath("."))
            throw std::runtime_error("cannot make the bench folder");
        const std::vector<QByteArray> files = buildBenchTwx2Files(BenchTwx2Shape{});
        for (size_t i = 0; i < files.size(); ++i) {
            const QString path = in.folder.filePath(QString("file_%1.twx2").arg(i + 1, 2, 10, QChar('0')));
            in.twx2Bytes += writeFile(path, files[i]);
            in.twx2Paths.push_back(path.toStdString());
        }
        const QString modelPath = in.folder.filePath("model.json");
        in.modelBytes = writeFile(modelPath, buildBenchModelJson(files));
        in.modelPath = modelPath.toStdString();
        return in;
    }();
    return instance;
}

QString outputPath(const char* name)
{
    return inputs().folder.filePath(name);
}

// Time (median and spread over the runs) and peak memory of each side, for the comparison
// printed at the end.
struct Figures {
    double milliseconds = 0;
    double fastest = 0;
    double slowest = 0;
    double peakRssMiB = 0;
    double parentPeakMiB = 0;
    double workerPeakMiB = 0;
    double longestGapMs = 0; // the longest the converting process's event loop stalled
    int presentations = 0;
    int filesLeftOut = 0;
};
std::map<std::string, Figures>& figures()
{
    static std::map<std::string, Figures> instance;
    return instance;
}

// Sides whose conversion failed: the bench then ends with a failure as well.
std::vector<std::string>& failedSides()
{
    static std::vector<std::string> instance;
    return instance;
}

void measure(benchmark::State& state, const std::string& side, const std::vector<std::string>& command)
{
    std::vector<double> times;
    long peakRssKiB = 0;
    long parentPeakKiB = 0;
    long workerPeakKiB = 0;
    long longestGapMs = 0;
    int presentations = 0;
    int leftOut = 0;
    ChildRun run;
    for (auto _ : state) {
        run = runChild(command);
        double milliseconds = 0;
        long long pptxBytes = 0;
        long peakKiB = 0;
        long parentKiB = 0;
        long workerKiB = 0;
        long gapMs = 0;
        std::istringstream(run.output) >> milliseconds >> pptxBytes >> peakKiB >> parentKiB >> workerKiB >> gapMs >>
            presentations >> leftOut;
        if (run.exitCode != 0 || pptxBytes == 0 || peakKiB == 0) {
            state.SkipWithError("conversion failed");
            failedSides().push_back(side);
            return;
        }
        state.SetIterationTime(milliseconds / 1000.0);
        state.counters["pptx_MiB"] = pptxBytes / 1048576.0;
        times.push_back(milliseconds);
        peakRssKiB = std::max(peakRssKiB, peakKiB);
        parentPeakKiB = std::max(parentPeakKiB, parentKiB);
        workerPeakKiB = std::max(workerPeakKiB, workerKiB);
        longestGapMs = std::max(longestGapMs, gapMs);
    }
    std::sort(times.begin(), times.end());
    figures()[side] = Figures{times[times.size() / 2],
                              times.front(),
                              times.back(),
                              peakRssKiB / 1024.0,
                              parentPeakKiB / 1024.0,
                              workerPeakKiB / 1024.0,
                              static_cast<double>(longestGapMs),
                              presentations,
                              leftOut};
    state.counters["peak_rss_MiB"] = peakRssKiB / 1024.0;
    state.counters["loop_gap_ms"] = static_cast<double>(longestGapMs);
    state.counters["process_s"] = run.wallSeconds;
}

const char* const kNodeSide = "node, generation from model JSON";
const char* const kGeneratorSide = "ours, generation from model JSON";
const char* const kConverterSide = "ours, whole conversion from TWX2";
const char* const kCutSide = "ours, 600 backgrounds cut from one picture";
const std::map<std::string, const char*> kOutputs = {
    {kNodeSide, "node.pptx"}, {kGeneratorSide, "generator.pptx"}, {kConverterSide, "converter.pptx"}};

void BM_GenerationNode(benchmark::State& state)
{
    measure(state, kNodeSide,
            {TWX_CONV_NODE, TWX_CONV_NODE_DRIVER, TWX_CONV_NODE_MODULES, TWX_CONV_GENERATOR_SCRIPT, inputs().modelPath,
             outputPath(kOutputs.at(kNodeSide)).toStdString()});
    state.counters["input_MiB"] = inputs().modelBytes / 1048576.0;
}

void BM_GenerationQJSEngine(benchmark::State& state)
{
    measure(state, kGeneratorSide,
            {TWX_CONV_BENCH_CONVERT, TWX_CONV_TEST_ASSET_DIR, "model",
             outputPath(kOutputs.at(kGeneratorSide)).toStdString(), inputs().modelPath});
    state.counters["input_MiB"] = inputs().modelBytes / 1048576.0;
}

void BM_WholeConversion(benchmark::State& state)
{
    std::vector<std::string> command{TWX_CONV_BENCH_CONVERT, TWX_CONV_TEST_ASSET_DIR, "twx2",
                                     outputPath(kOutputs.at(kConverterSide)).toStdString()};
    command.insert(command.end(), inputs().twx2Paths.begin(), inputs().twx2Paths.end());
    measure(state, kConverterSide, command);
    state.counters["input_MiB"] = inputs().twx2Bytes / 1048576.0;
}

// A hostile shape: a file whose 600 page backgrounds are cut from one 4000 x 4000 picture, each
// at a place of its own. It converts, or its cut-outs pass the presentation's bounds and it is
// refused; either way within the bounds of time and memory.
void BM_BackgroundCutOnEveryPage(benchmark::State& state)
{
    static const std::string path = [] {
        const QString file = inputs().folder.filePath("cut_backgrounds.twx2");
        writeFile(file, buildCutBackgroundsTwx2File(600, 4000));
        return file.toStdString();
    }();
    measure(state, kCutSide,
            {TWX_CONV_BENCH_CONVERT, TWX_CONV_TEST_ASSET_DIR, "twx2", outputPath("cut_backgrounds.pptx").toStdString(),
             path});
    state.counters["input_MiB"] = QFileInfo(QString::fromStdString(path)).size() / 1048576.0;
}

// A presentation of many files, hostile (hostile_twx2_files.h) or a real meeting (MeetingShape),
// written once into the bench folder and converted as the receive run would.
struct FilesClass {
    std::string name;
    std::function<std::vector<QByteArray>()> files;
};
struct FilesRun {
    qint64 largestFileBytes = 0;
    int files = 0;
    int pages = 0;
    int slides = 0;
    // What the largest presentation was charged as held at writing (writing_charges.h).
    std::uint64_t chargedBytes = 0;
};
std::map<std::string, FilesRun>& filesRuns()
{
    static std::map<std::string, FilesRun> instance;
    return instance;
}

void BM_Files(benchmark::State& state, const FilesClass* filesClass)
{
    FilesRun run;
    std::vector<std::string> command{TWX_CONV_BENCH_CONVERT, TWX_CONV_TEST_ASSET_DIR, "twx2"};
    const QString output = outputPath((filesClass->name + ".pptx").c_str());
    command.push_back(output.toStdString());
    const std::vector<QByteArray> files = filesClass->files();
    for (size_t i = 0; i < files.size(); ++i) {
        const QString path = inputs().folder.filePath(QString::fromStdString(filesClass->name) +
                                                      QString("_%1.twx2").arg(i + 1, 2, 10, QChar('0')));
        run.largestFileBytes = std::max(run.largestFileBytes, writeFile(path, files[i]));
        command.push_back(path.toStdString());
    }
    run.files = static_cast<int>(files.size());
    static const QRegularExpression page(R"(^page_\d+\.svg$)");
    for (const QByteArray& file : files) {
        for (const auto& [name, content] : testfiles::readZip(file))
            run.pages += page.match(QString::fromStdString(name)).hasMatch();
    }
    run.chargedBytes = largestHeldAtWriting(files);
    measure(state, filesClass->name, command);
    // Every presentation written (name.pptx, name-2.pptx, ...). Read with libzip: a presentation
    // of thousands of slides passes the converter's own bound of entries.
    const auto found = figures().find(filesClass->name);
    const int presentations = found == figures().end() ? 0 : found->second.presentations;
    static const QRegularExpression slide(R"(^ppt/slides/slide\d+\.xml$)");
    for (int at = 1; at <= presentations; ++at) {
        QString path = output;
        if (at > 1)
            path = path.chopped(5) + QString("-%1.pptx").arg(at);
        QFile written(path);
        if (!written.open(QIODevice::ReadOnly))
            continue;
        for (const auto& [name, content] : testfiles::readZip(written.readAll()))
            run.slides += slide.match(QString::fromStdString(name)).hasMatch();
    }
    state.counters["largest_file_KiB"] = run.largestFileBytes / 1024.0;
    state.counters["slides"] = run.slides;
    filesRuns()[filesClass->name] = run;
}

// Meetings as people hold them, converted beside the hostile classes.
std::vector<FilesClass> meetingClasses()
{
    const auto meeting = [](MeetingShape shape) { return [shape] { return buildMeetingTwx2Files(shape); }; };
    // A lecture: 20 files of six pages of 250 strokes, a photo a file.
    MeetingShape lecture;
    // A review: 20 files of five pages of 60 strokes over two photos each.
    MeetingShape review;
    review.pages = 5;
    review.strokesPerPage = 60;
    review.photosPerFile = 0;
    review.photosPerPage = 2;
    review.photoWidth = 480;
    review.photoHeight = 360;
    // A brainstorm: 20 files of ten pages of 120 strokes on the plain whiteboard.
    MeetingShape brainstorm;
    brainstorm.pages = 10;
    brainstorm.strokesPerPage = 120;
    brainstorm.mostPoints = 100;
    brainstorm.screenBackground = false;
    brainstorm.photosPerFile = 0;
    return {{"meeting_lecture", meeting(lecture)},
            {"meeting_review", meeting(review)},
            {"meeting_brainstorm", meeting(brainstorm)}};
}

BENCHMARK(BM_GenerationNode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GenerationQJSEngine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WholeConversion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BackgroundCutOnEveryPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Our presentations against node's; false when one of them differs.
bool checkPresentations()
{
    if (!figures().count(kNodeSide))
        return true;
    const QByteArray reference = readFile(outputPath(kOutputs.at(kNodeSide)));
    bool allSame = true;
    for (const char* side : {kGeneratorSide, kConverterSide}) {
        if (!figures().count(side))
            continue;
        const char* name = kOutputs.at(side);
        const PresentationCheck check = comparePresentations(readFile(outputPath(name)), reference);
        if (check.same)
            std::printf("%s holds the same %d slides and %d parts as node.pptx\n", name, check.slides, check.parts);
        else
            std::printf("%s DIFFERS from node.pptx: %s\n", name, check.difference.c_str());
        allSame = allSame && check.same;
    }
    return allSame;
}

void printComparison()
{
    const auto node = figures().find(kNodeSide);
    std::printf("\n%-36s %10s %16s %18s %15s %13s\n", "side", "time (ms)", "spread (ms)", "peak memory (MiB)",
                "parent + worker", "loop gap (ms)");
    for (const char* side : {kNodeSide, kGeneratorSide, kConverterSide, kCutSide}) {
        const auto found = figures().find(side);
        if (found == figures().end())
            continue;
        const Figures& f = found->second;
        std::printf("%-36s %10.0f %7.0f to %-6.0f %18.0f %7.0f + %-5.0f %13.0f\n", side, f.milliseconds, f.fastest,
                    f.slowest, f.peakRssMiB, f.parentPeakMiB, f.workerPeakMiB, f.longestGapMs);
    }
    if (!filesRuns().empty()) {
        // A worker's room for a presentation: what it holds before files, what the presentation
        // was charged as held at writing and one decode of the largest picture; at the bound of
        // that charge, the worker's bound less its margin.
        const auto room = [](const FilesRun& run) {
            return static_cast<double>(Twx2Limits::kWorkerHeldBeforeFiles + run.chargedBytes +
                                       Twx2Limits::kMaxPictureAllocationMiB * 1048576ULL) /
                   1048576.0;
        };
        std::printf("\n%-30s %6s %12s %10s %18s %15s %13s %13s %13s %8s %13s %8s\n", "class", "files", "largest (KB)",
                    "time (ms)", "peak memory (MiB)", "parent + worker", "charged (MiB)", "room (MiB)", "loop gap (ms)",
                    "slides", "presentations", "left out");
        for (const auto& [name, run] : filesRuns()) {
            const auto found = figures().find(name);
            if (found == figures().end())
                continue;
            const Figures& f = found->second;
            std::printf("%-30s %6d %12.1f %10.0f %18.0f %7.0f + %-5.0f %13.0f %10.0f%-3s %13.0f %4d/%-4d %13d %8d\n",
                        name.c_str(), run.files, run.largestFileBytes / 1024.0, f.milliseconds, f.peakRssMiB,
                        f.parentPeakMiB, f.workerPeakMiB, run.chargedBytes / 1048576.0, room(run),
                        f.workerPeakMiB > room(run) ? " !" : "", f.longestGapMs, run.slides, run.pages, f.presentations,
                        f.filesLeftOut);
        }
    }
    // The cores this process may run on (taskset), not the machine's.
    std::printf("cores: %d\n", QThread::idealThreadCount());
    const auto whole = figures().find(kConverterSide);
    if (node == figures().end() || whole == figures().end())
        return;
    // The verdict, last.
    std::printf("node %.0f ms %.0f MiB; ours (whole conversion) %.0f ms %.0f MiB\n", node->second.milliseconds,
                node->second.peakRssMiB, whole->second.milliseconds, whole->second.peakRssMiB);
    std::printf("whole conversion against node: %.2fx time, %.2fx peak memory\n",
                whole->second.milliseconds / node->second.milliseconds,
                whole->second.peakRssMiB / node->second.peakRssMiB);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the bench builds its inputs with the converter's own parser
    static std::vector<FilesClass> classes;
    for (const HostileClass& hostile : hostileClasses())
        classes.push_back({"hostile_" + hostile.name, hostile.files});
    for (FilesClass& meeting : meetingClasses())
        classes.push_back(std::move(meeting));
    for (const FilesClass& filesClass : classes) {
        const std::string family = filesClass.name.starts_with("hostile_") ? "BM_Hostile/" : "BM_Meeting/";
        const std::string shortName = filesClass.name.substr(filesClass.name.find('_') + 1);
        benchmark::RegisterBenchmark((family + shortName).c_str(), BM_Files, &filesClass)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const bool same = checkPresentations();
    printComparison();
    for (const std::string& side : failedSides())
        std::printf("%s: conversion FAILED\n", side.c_str());
    return same && failedSides().empty() ? 0 : 1;
}
