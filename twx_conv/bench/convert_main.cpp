// Child process of the benchmark: converts its inputs and prints
// "<milliseconds of the conversion> <bytes written> <peak resident KiB> <this process's peak KiB>
// <the workers' peak KiB> <longest event loop gap in ms> <presentations> <files left out>": the
// peak of this process and that of the converter's worker programs added, then each apart, the
// longest this process's event loop went without turning while the presentations converted,
// how many were written (out.pptx, then out-2.pptx and on) and the files none of them holds.
// Usage: convert <asset folder> model|twx2 <out.pptx or -> <input file>...
//   model: the script host alone on one model JSON file
//   twx2:  the whole converter on TWX2 files, in the given order; a file it refuses, or that a
//          conversion leaves out, is left out (named on the error output), as the receive run
//          leaves it out, and a file that does not fit a presentation holding others starts the
//          next one
#include "presentation_conversion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <cstring>

namespace {

// The high-water mark of this process's resident memory (VmHWM), which exec started afresh.
long long peakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5 || (std::strcmp(argv[2], "model") != 0 && std::strcmp(argv[2], "twx2") != 0)) {
        std::fprintf(stderr, "usage: %s <asset folder> model|twx2 <out.pptx or -> <input file>...\n", argv[0]);
        return 2;
    }
    const QString assets = QString::fromLocal8Bit(argv[1]);
    auto conversion =
        std::strcmp(argv[2], "model") == 0 ? makeGeneratorConversion(assets) : makeConverterConversion(assets);
    const QString outputPath = QString::fromLocal8Bit(argv[3]);

    int exitCode = 0;
    auto run = [&]() -> QCoro::Task<> {
        // A tick every 5 ms; the longest time between two ticks is how long the loop stalled.
        QElapsedTimer sinceTick;
        qint64 longestGapMs = 0;
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        ticks.setInterval(5);
        QObject::connect(&ticks, &QTimer::timeout, [&] { longestGapMs = std::max(longestGapMs, sinceTick.restart()); });
        QElapsedTimer timer;
        try {
            co_await conversion->prepare();
            QStringList inputs;
            for (int i = 4; i < argc; ++i)
                inputs.append(QString::fromLocal8Bit(argv[i]));

            timer.start();
            sinceTick.start();
            ticks.start();
            auto converting = conversion->convert(std::move(inputs));
            const std::vector<QByteArray> presentations = co_await converting;
            const qint64 elapsed = timer.elapsed();
            ticks.stop();
            longestGapMs = std::max(longestGapMs, sinceTick.elapsed());

            long long written = 0;
            for (std::size_t at = 0; at < presentations.size(); ++at) {
                const QByteArray& pptx = presentations[at];
                written += pptx.size();
                if (outputPath == QLatin1String("-"))
                    continue;
                QString path = outputPath;
                if (at > 0) {
                    if (path.endsWith(QLatin1String(".pptx")))
                        path.chop(5);
                    path += QStringLiteral("-%1.pptx").arg(at + 1);
                }
                QFile output(path);
                if (!output.open(QIODevice::WriteOnly) || output.write(pptx) != pptx.size())
                    throw std::runtime_error("cannot write the presentation");
            }
            const long long parentKiB = peakResidentKiB();
            const long long workerKiB = conversion->workerPeakResidentKiB();
            std::printf("%lld %lld %lld %lld %lld %lld %zu %d\n", static_cast<long long>(elapsed), written,
                        parentKiB + workerKiB, parentKiB, workerKiB, static_cast<long long>(longestGapMs),
                        presentations.size(), conversion->filesLeftOut());
        } catch (const std::exception& error) {
            // A refused presentation's figures too, for the hostile classes.
            std::fprintf(stderr, "conversion failed after %lld ms (peak %lld + %lld KiB, loop gap %lld ms): %s\n",
                         static_cast<long long>(timer.isValid() ? timer.elapsed() : 0), peakResidentKiB(),
                         static_cast<long long>(conversion->workerPeakResidentKiB()),
                         static_cast<long long>(std::max(longestGapMs, sinceTick.isValid() ? sinceTick.elapsed() : 0)),
                         error.what());
            exitCode = 1;
        }
    };
    QCoro::waitFor(run());
    return exitCode;
}
