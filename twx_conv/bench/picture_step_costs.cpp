// What each picture step costs for the units of work it is charged (Twx2Limits): CPU time of the
// step on this thread, over flat pictures and over the dearest content of the same size, so
// that the charges can be held to the worst (`--benchmark_filter=PictureStep`, on one busy core).
#include "test_twx2_files.h"
#include "twx2/picture_reader.h"
#include "twx2/twx2_container.h"
#include "twx2/twx2_utils.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <string>

namespace {

using testfiles::PngContent;

// Step chooses which call is timed and which work estimate (checkWork, decodeWork or encodeWork)
// supplies the units it is charged.
enum class Step { check, decode, encode };

struct PictureStep {
    const char* name;
    Step step;
    quint32 width, height;
    int bitDepth, colourType;
    bool interlaced; // an encode cuts the picture less a pixel on each side
};

// Encode rows are two pixels larger each way than their names say, because BM_PictureStep cuts a
// one-pixel border off. For example, 1922x1082 is cut to 1920x1080, and 3x100002 is cut to
// 1x100000.
const PictureStep kSteps[] = {
    {"check_rgba_1920x1080", Step::check, 1920, 1080, 8, 6, false},
    {"check_rgb_1920x1080", Step::check, 1920, 1080, 8, 2, false},
    {"check_rgba_500000x1", Step::check, 500'000, 1, 8, 6, false},
    {"check_rgba_1x500000", Step::check, 1, 500'000, 8, 6, false},
    {"decode_rgba_1920x1080", Step::decode, 1920, 1080, 8, 6, false},
    {"decode_rgba_1x500000", Step::decode, 1, 500'000, 8, 6, false},
    {"decode_rgba16_1024x1024", Step::decode, 1024, 1024, 16, 6, false},
    {"decode_grey16_1024x1024", Step::decode, 1024, 1024, 16, 0, false},
    {"decode_grey_2048x2048", Step::decode, 2048, 2048, 8, 0, false},
    {"decode_palette_2048x2048", Step::decode, 2048, 2048, 8, 3, false},
    {"decode_palette1_4096x4096", Step::decode, 4096, 4096, 1, 3, false},
    {"decode_grey1_1x500000", Step::decode, 1, 500'000, 1, 0, false},
    {"decode_interlaced_rgba_1024x1024", Step::decode, 1024, 1024, 8, 6, true},
    {"decode_interlaced_grey1_1x500000", Step::decode, 1, 500'000, 1, 0, true},
    {"encode_rgba_1920x1080", Step::encode, 1922, 1082, 8, 6, false},
    {"encode_rgb_1920x1080", Step::encode, 1922, 1082, 8, 2, false},
    {"encode_rgba16_1024x1024", Step::encode, 1026, 1026, 16, 6, false},
    {"encode_palette_1920x1080", Step::encode, 1922, 1082, 8, 3, false},
    {"encode_palette1_1920x1080", Step::encode, 1922, 1082, 1, 3, false},
    {"encode_rgba_1x100000", Step::encode, 3, 100'002, 8, 6, false},
    {"encode_rgba_100000x1", Step::encode, 100'002, 3, 8, 6, false},
};

// Uses the CPU time of the calling thread, so time spent waiting for the core is not charged to
// the step.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The picture, its header, the cut and the work units are all prepared before the timed loop, so
// only run() is measured.
void BM_PictureStep(benchmark::State& state, const PictureStep* step, PngContent content)
{
    const Twx2Image picture{
        "p.png", "image/png",
        testfiles::kindPng(step->width, step->height, step->bitDepth, step->colourType, step->interlaced, content)};
    const PictureReader::PictureHeader header = PictureReader::readHeader(picture);
    // The cut starts at (1,1) and is two pixels narrower and shorter than the picture. Only the
    // encode step uses it.
    const Twx2Utils::CutRect rect{1, 1, static_cast<int>(step->width) - 2, static_cast<int>(step->height) - 2};
    // Encode is given an already decoded picture, so its time excludes decoding.
    const QImage decoded = step->step == Step::encode ? PictureReader::decode(picture).image : QImage();
    std::function<bool()> run;
    std::uint64_t units = 0;
    switch (step->step) {
    case Step::check:
        // run returns true when the step succeeded. Here that is when check's result is false.
        run = [&] { return !PictureReader::check(picture); };
        units = PictureReader::checkWork(header);
        break;
    case Step::decode:
        run = [&] { return !PictureReader::decode(picture).fault; };
        units = PictureReader::decodeWork(header);
        break;
    case Step::encode:
        run = [&] { return Twx2Utils::encodeCut(decoded, rect).has_value(); };
        units = PictureReader::encodeWork(header, QSize(rect.width, rect.height));
        break;
    }
    double seconds = 0;
    // Only the time inside run() is summed, while the loop's own bookkeeping is left out.
    for (auto _ : state) {
        const double started = threadSeconds();
        if (!run()) {
            // A failed step ends the benchmark with an error, since a time for work that was not
            // done would understate the cost per unit.
            state.SkipWithError("the step failed");
            return;
        }
        seconds += threadSeconds() - started;
    }
    state.counters["units"] = static_cast<double>(units);
    state.counters["file_KB"] = static_cast<double>(picture.data.size()) / 1000.0;
    // This is the mean CPU time per iteration divided by the units. For example, 0.02 s per
    // iteration over 2,000,000 units gives 10 ns per unit. If units is zero, the result is not
    // finite.
    state.counters["ns_per_unit"] =
        seconds * 1e9 / static_cast<double>(state.iterations()) / static_cast<double>(units);
}

// At static initialisation, every step is registered with each of the four contents, which gives
// 21 × 4 = 84 benchmarks named BM_PictureStep/<step>/<content>. The address of each kSteps element
// stays valid for the whole run.
const bool kRegistered = [] {
    const std::pair<PngContent, const char*> contents[] = {{PngContent::zeros, "flat"},
                                                           {PngContent::noise, "noise"},
                                                           {PngContent::speckle, "speckle"},
                                                           {PngContent::repeated, "repeated"}};
    for (const PictureStep& step : kSteps) {
        for (const auto& [content, name] : contents) {
            benchmark::RegisterBenchmark(("BM_PictureStep/" + std::string(step.name) + "/" + name).c_str(),
                                         BM_PictureStep, &step, content)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.3);
        }
    }
    return true;
}();

} // namespace
