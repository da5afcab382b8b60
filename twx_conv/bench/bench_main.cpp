// Conversion of a large whiteboard presentation: our engine against node running the same
// PptxGenJS and JSZip scripts on the same model JSON. Each side is a child process; the time is
// the conversion alone as the child measures it, the memory the child's peak resident set.
#include "bench_model.h"
#include "child_process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sstream>

namespace {

constexpr int kPages = 20;
constexpr int kElementsPerPage = 200;
constexpr int kPolylinePoints = 100;

struct Model {
    QTemporaryDir folder;
    QString path;
    qint64 bytes = 0;
};

const Model& model()
{
    static Model instance = [] {
        Model m;
        m.path = m.folder.filePath("model.json");
        const QByteArray json = buildBenchModelJson(kPages, kElementsPerPage, kPolylinePoints);
        QFile file(m.path);
        if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size())
            throw std::runtime_error("cannot write the model");
        m.bytes = json.size();
        return m;
    }();
    return instance;
}

void measure(benchmark::State& state, const std::vector<std::string>& command)
{
    const Model& input = model();
    ChildRun run;
    for (auto _ : state) {
        run = runChild(command);
        double milliseconds = 0;
        long long pptxBytes = 0;
        std::istringstream(run.output) >> milliseconds >> pptxBytes;
        if (run.exitCode != 0 || pptxBytes == 0) {
            state.SkipWithError("conversion failed");
            return;
        }
        state.SetIterationTime(milliseconds / 1000.0);
        state.counters["pptx_MiB"] = pptxBytes / 1048576.0;
    }
    state.counters["peak_rss_MiB"] = run.peakRssKiB / 1024.0;
    state.counters["process_s"] = run.wallSeconds;
    state.counters["json_MiB"] = input.bytes / 1048576.0;
}

void BM_ConversionQJSEngine(benchmark::State& state)
{
    measure(state, {TWX_CONV_BENCH_GENERATE, TWX_CONV_TEST_ASSET_DIR, model().path.toStdString()});
}

void BM_ConversionNode(benchmark::State& state)
{
    measure(state, {TWX_CONV_NODE, TWX_CONV_NODE_DRIVER, TWX_CONV_NODE_MODULES, TWX_CONV_GENERATOR_SCRIPT,
                    model().path.toStdString()});
}

BENCHMARK(BM_ConversionNode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ConversionQJSEngine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
